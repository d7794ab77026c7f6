# The programs that the suite tests, included by tests/CMakeLists.txt. This build's own by
# default. RESPOSTES_PROGRAMS_TOOLCHAIN builds them once more, in a build of their own under
# programs/, with another toolchain (another compiler or C++ library);
# RESPOSTES_TEST_BIN_DIR takes the programs of another build or of an installed tree.
# RESPOSTES_TEST_ARCHITECTURES cross-builds them for each architecture it lists (GNU
# triplets, from cmake/architectures.cmake; ALL for those with a cross compiler installed),
# in programs/TRIPLET, and the suite runs once for each, under qemu-user. The suite itself is
# always built with this build's toolchain: it drives the programs as processes, whatever
# built them.
#
# Sets programs_dir (where the programs are), under_test (the targets that make them),
# own_programs (whether they are this build's), link_file (where the build that made them
# wrote how it linked them, "" where that is not known), and architectures_under_test, each
# described by a file under_test_dir/TRIPLET that the harness reads (RESPOSTES_UNDER_TEST).
set(RESPOSTES_PROGRAMS_TOOLCHAIN "" CACHE FILEPATH
    "Build the programs under test with this toolchain file, in a build of their own")
set(RESPOSTES_TEST_BIN_DIR "" CACHE PATH "Test the programs in this directory")
set(RESPOSTES_TEST_ARCHITECTURES "" CACHE STRING
    "Cross-build the programs for these architectures (GNU triplets, or ALL) and test each")
include(ExternalProject)
include(${PROJECT_SOURCE_DIR}/cmake/architectures.cmake)

# respostes_programs_build(NAME DIR ARGS...): the programs built in DIR with the cache
# settings ARGS, as the target NAME.
function(respostes_programs_build name dir)
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_ARGS ${ARGN} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
               -DRESPOSTES_STATIC=${RESPOSTES_STATIC} -DBUILD_TESTING=OFF
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endfunction()

# respostes_launched(DIR PROGRAMS_DIR LAUNCHER): in DIR, a script of each program's name
# that starts the program of PROGRAMS_DIR through LAUNCHER, for the shell scripts in the tests.
function(respostes_launched dir programs_dir launcher)
  foreach(program IN LISTS PROGRAMS)
    file(WRITE ${dir}/${program} "#!/bin/sh\nexec ${launcher} '${programs_dir}/${program}' \"$@\"\n")
    file(CHMOD ${dir}/${program} FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
endfunction()

set(own_programs OFF)
set(under_test "")
set(link_file "") # not known for programs installed elsewhere
if(RESPOSTES_PROGRAMS_TOOLCHAIN)
  respostes_programs_build(programs_under_test ${PROJECT_BINARY_DIR}/programs
                           -DCMAKE_TOOLCHAIN_FILE=${RESPOSTES_PROGRAMS_TOOLCHAIN})
  set(programs_dir ${PROJECT_BINARY_DIR}/programs/bin)
  set(link_file ${PROJECT_BINARY_DIR}/programs/${RESPOSTES_LINK_FILE})
  set(under_test programs_under_test)
elseif(RESPOSTES_TEST_BIN_DIR)
  set(programs_dir ${RESPOSTES_TEST_BIN_DIR})
else()
  set(programs_dir ${PROJECT_BINARY_DIR}/bin)
  set(link_file ${PROJECT_BINARY_DIR}/${RESPOSTES_LINK_FILE})
  set(under_test ${PROGRAMS})
  if(NOT RESPOSTES_TEST_ARCHITECTURES)
    set(own_programs ON)
  endif()
endif()

# Each architecture: its programs, their launchers, and the file that describes them.
# ALL is every architecture whose cross compiler is installed (tests/run installs each one
# that this Debian has); one left out is named.
set(architectures_under_test ${RESPOSTES_TEST_ARCHITECTURES})
if(architectures_under_test STREQUAL "ALL")
  set(architectures_under_test "")
  foreach(triplet IN LISTS RESPOSTES_ARCHITECTURES)
    find_program(RESPOSTES_CROSS_COMPILER_${triplet} ${triplet}-g++)
    if(RESPOSTES_CROSS_COMPILER_${triplet})
      list(APPEND architectures_under_test ${triplet})
    else()
      message(STATUS "Not tested, since ${triplet}-g++ is not installed: ${triplet}")
    endif()
  endforeach()
endif()
set(under_test_dir ${CMAKE_CURRENT_BINARY_DIR}/under-test)
foreach(triplet IN LISTS architectures_under_test)
  set(dir ${PROJECT_BINARY_DIR}/programs/${triplet})
  respostes_programs_build(programs_${triplet} ${dir}
                           -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/cross.cmake
                           -DRESPOSTES_TRIPLET=${triplet})
  list(APPEND under_test programs_${triplet})
  respostes_architecture(${triplet} processor emulator)
  list(JOIN emulator " " emulator)
  respostes_launched(${CMAKE_CURRENT_BINARY_DIR}/launched/${triplet} ${dir}/bin "${emulator}")
  set(sample small)
  if(triplet IN_LIST RESPOSTES_ARCHITECTURES_LARGER_SAMPLE)
    set(sample reduced)
  endif()
  file(WRITE ${under_test_dir}/${triplet} "programs_dir=${dir}/bin\n"
       "shell_programs_dir=${CMAKE_CURRENT_BINARY_DIR}/launched/${triplet}\n"
       "launcher=${emulator}\nlink_file=${dir}/${RESPOSTES_LINK_FILE}\nsample=${sample}\n")
endforeach()
