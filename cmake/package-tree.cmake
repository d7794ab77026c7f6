# Run by cpack on the staged tree, before it packs it: the manual pages compressed as the
# distributions ship them (gzip -9n records no name or time), and the compiler's notes
# (.comment, .note), which tell nothing a user needs, taken out of the programs.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.1")
list(FILTER pages INCLUDE REGEX "/man/")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER programs INCLUDE REGEX "/bin/[^/]+$")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_RESPOSTES_OBJCOPY}" --remove-section=.comment
                          --remove-section=.note "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
list(LENGTH pages page_count)
list(LENGTH programs program_count)
message(STATUS "Compressed ${page_count} manual pages, cleaned ${program_count} programs")
