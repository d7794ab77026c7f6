# Run by cpack after each package is made. cpack's tarball lists the files in the order the
# file system gives them, which differs from one build to the next: for the tarball, the
# staged tree is packed again with GNU tar, sorted by name, owned by root, and every time
# the one the packages record (SOURCE_DATE_EPOCH, set by package-time.cmake).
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
