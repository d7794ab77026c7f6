# respostes_own_checkout(DIR VAR): whether DIR is the top of a git checkout of its own, and
# not a tree unpacked inside another repository, whose history is not its own.
# As a script, cmake -D DIR=... -P checkout.cmake prints ON or OFF on standard output.
function(respostes_own_checkout dir var)
  execute_process(COMMAND git -C "${dir}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_VARIABLE refused RESULT_VARIABLE failed)
  # A checkout that git will not read (another user's, say) is not a tree to pack as it is.
  if(failed AND EXISTS "${dir}/.git")
    message(FATAL_ERROR "git cannot read the checkout in ${dir}:\n${refused}")
  endif()
  set(own OFF)
  if(top AND EXISTS "${top}")
    get_filename_component(top "${top}" REALPATH)
    get_filename_component(dir "${dir}" REALPATH)
    if(top STREQUAL dir)
      set(own ON)
    endif()
  endif()
  set(${var} ${own} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  respostes_own_checkout("${DIR}" own)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${own}")
endif()
