# The programs that the suite tests, included by tests/CMakeLists.txt. This build's own by
# default. RESPOSTES_PROGRAMS_TOOLCHAIN builds them once more, in a build of their own under
# programs/, with another toolchain (another compiler or C++ library, another processor);
# RESPOSTES_TEST_BIN_DIR takes the programs of another build or of an installed tree.
# RESPOSTES_TEST_LAUNCHER starts them through a command, such as an emulator. The suite
# itself is always built with this build's toolchain: it drives the programs as processes,
# whatever built them.
#
# Sets programs_dir (where the programs are), under_test (the targets that make them),
# own_programs (whether they are this build's), launcher (the command, as one line) and
# shell_programs_dir (what the suite's shell scripts put on PATH to find them by name).
set(RESPOSTES_PROGRAMS_TOOLCHAIN "" CACHE FILEPATH
    "Build the programs under test with this toolchain file, in a build of their own")
set(RESPOSTES_TEST_BIN_DIR "" CACHE PATH "Test the programs in this directory")
set(RESPOSTES_TEST_LAUNCHER "" CACHE STRING
    "Start the programs under test through this command (a list of words)")
set(own_programs OFF)
if(RESPOSTES_PROGRAMS_TOOLCHAIN)
  include(ExternalProject)
  ExternalProject_Add(programs_under_test
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/programs
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${RESPOSTES_PROGRAMS_TOOLCHAIN}
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
               -DRESPOSTES_STATIC=${RESPOSTES_STATIC} -DBUILD_TESTING=OFF
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(programs_dir ${PROJECT_BINARY_DIR}/programs/bin)
  set(under_test programs_under_test)
elseif(RESPOSTES_TEST_BIN_DIR)
  set(programs_dir ${RESPOSTES_TEST_BIN_DIR})
  set(under_test "")
else()
  set(programs_dir ${PROJECT_BINARY_DIR}/bin)
  set(under_test ${PROGRAMS})
  set(own_programs ON)
endif()
# Shell scripts in the tests call the programs by name: through a launcher, by scripts of
# those names that start them through it.
list(JOIN RESPOSTES_TEST_LAUNCHER " " launcher)
if(launcher)
  set(shell_programs_dir ${CMAKE_CURRENT_BINARY_DIR}/launched)
  foreach(program IN LISTS PROGRAMS)
    file(WRITE ${shell_programs_dir}/${program}
         "#!/bin/sh\nexec ${launcher} '${programs_dir}/${program}' \"$@\"\n")
    file(CHMOD ${shell_programs_dir}/${program} FILE_PERMISSIONS OWNER_READ OWNER_WRITE
         OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
else()
  set(shell_programs_dir ${programs_dir})
endif()

