# Run by cpack after each package is made. Each file made is named, one a line, in
# package-files in the build directory, where the packages target has named the source
# tarball first, so that what reads them need not work out the architecture's names.
#
# cpack's tarball lists the files in the order the file system gives them, which differs from
# one build to the next: for the tarball, the staged tree is packed again with GNU tar, sorted
# by name, owned by root, and every time the one the packages record (SOURCE_DATE_EPOCH, set
# by package-time.cmake).
set(list "${CPACK_RESPOSTES_BINARY_DIR}/package-files")
set(named "")
if(EXISTS "${list}")
  file(STRINGS "${list}" named)
endif()
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${file}" NAME)
  if(NOT name IN_LIST named) # cpack run again by hand
    file(APPEND "${list}" "${name}\n")
  endif()
endforeach()

if(NOT CPACK_GENERATOR STREQUAL "TGZ")
  return()
endif()
get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
foreach(tarball IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND tar -C "${CPACK_TOPLEVEL_DIRECTORY}" --sort=name
                          --mtime=@$ENV{SOURCE_DATE_EPOCH} --owner=0 --group=0 --numeric-owner
                          --format=gnu -cf - "${top}"
                  COMMAND gzip -9n
                  OUTPUT_FILE "${tarball}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
