# respostes_source_date(VAR): the time that a build of this tree records, in seconds since
# the epoch: SOURCE_DATE_EPOCH where it is set; else the time of the last commit; else, in a
# tree unpacked from the source tarball, the time that the tarball recorded in
# source-date-epoch (git archive writes it there). Empty when none of these is known.
include("${CMAKE_CURRENT_LIST_DIR}/checkout.cmake")
function(respostes_source_date var)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  get_filename_component(top "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." REALPATH)
  if(epoch STREQUAL "")
    # Only this tree's own history: a tarball unpacked inside another repository has none.
    respostes_own_checkout("${top}" own)
    if(own)
      execute_process(COMMAND git -C "${top}" log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(epoch STREQUAL "" AND EXISTS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/source-date-epoch")
    file(READ "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/source-date-epoch" epoch)
    string(STRIP "${epoch}" epoch)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch "")
  endif()
  set(${var} "${epoch}" PARENT_SCOPE)
endfunction()
