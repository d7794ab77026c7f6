# A cross build of the programs with Debian's GCC for another processor (Debian:
# g++-TRIPLET), run under user-mode emulation (Debian: qemu-user), which the build writes in
# bin/build.txt for the suite. RESPOSTES_TRIPLET names the target, one of
# cmake/architectures.cmake's:
#   cmake --preset cross -B build/cross/arm-linux-gnueabihf -DRESPOSTES_TRIPLET=arm-linux-gnueabihf
include(${CMAKE_CURRENT_LIST_DIR}/architectures.cmake)
if(NOT RESPOSTES_TRIPLET)
  message(FATAL_ERROR "cross.cmake needs RESPOSTES_TRIPLET, such as arm-linux-gnueabihf")
endif()
# The checks that CMake compiles for itself get the triplet too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RESPOSTES_TRIPLET)
respostes_architecture(${RESPOSTES_TRIPLET} processor emulator)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_CXX_COMPILER ${RESPOSTES_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${RESPOSTES_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator})
