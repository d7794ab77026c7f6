# Clang with LLVM's own C++ library, libc++ (Debian: clang, libc++-dev, libc++abi-dev).
#   cmake -S . -B build/libc++ -DCMAKE_TOOLCHAIN_FILE=cmake/clang-libc++.cmake
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
# A static link takes libc++.a, which leaves its ABI library to be named.
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-lc++abi")
