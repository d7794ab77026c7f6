# Clang with LLVM's own C++ library, libc++ (Debian: clang, libc++-dev, libc++abi-dev).
# The libcxx preset builds the programs with it: cmake --preset libcxx
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
# A static link takes libc++.a, which leaves its ABI library to be named.
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-lc++abi")
