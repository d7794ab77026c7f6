# The programs, in the order the README's table and the overview pages list them. Each lives
# in the directory of its name, as NAME/NAME.cpp, and has its entry in the suite,
# tests/entries/NAME.cpp. As a script, cmake -P programs.cmake prints the names, one a line,
# so that a tool can refuse an unknown name before it builds anything.
set(PROGRAMS seqpick letterfind lettercount greet)

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  list(JOIN PROGRAMS "\n" names)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${names}")
endif()
