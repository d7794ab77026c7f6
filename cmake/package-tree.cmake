# Run by cpack on the staged tree, before it packs it: the manual pages compressed as the
# distributions ship them (gzip -9n records no name or time), and the compiler's notes
# (.comment, .note), which tell nothing a user needs, taken out of the programs. The licence
# and the changelog go where each kind of package keeps them: the .deb has the licence as a
# machine-readable Debian copyright file and the changelog compressed, the .rpm the licence
# under /usr/share/licenses, and the tarball both as installed.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER pages INCLUDE REGEX "/man/(.+/)?man[1-9]/[^/]+\\.[1-9]$")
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

file(GLOB_RECURSE licence "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER licence INCLUDE REGEX "/doc/${CPACK_PACKAGE_NAME}/LICENSE$")
get_filename_component(doc "${licence}" DIRECTORY)
if(CPACK_GENERATOR STREQUAL "DEB")
  file(READ "${licence}" text)
  string(FIND "${text}" "Permission" body) # the text after the title and copyright line
  string(SUBSTRING "${text}" ${body} -1 text)
  string(STRIP "${text}" text)
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  file(WRITE "${doc}/copyright"
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: ${CPACK_PACKAGE_NAME}\nSource: ${CPACK_PACKAGE_HOMEPAGE_URL}\n\n"
       "Files: *\nCopyright: 2026 ${CPACK_PACKAGE_VENDOR}\nLicense: MIT\n\n"
       "License: MIT\n${text}\n")
  file(REMOVE "${licence}")
  execute_process(COMMAND gzip -9n "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  get_filename_component(share "${doc}/../.." ABSOLUTE)
  file(MAKE_DIRECTORY "${share}/licenses/${CPACK_PACKAGE_NAME}")
  file(RENAME "${licence}" "${share}/licenses/${CPACK_PACKAGE_NAME}/LICENSE")
endif()
