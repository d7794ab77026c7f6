# cmake -D SOURCE_DIR=... -D OUTPUT=....tar.gz -D PREFIX=NAME-VERSION -D BUILD_DIR=... -P dist.cmake
# Makes the source tarball: in a git checkout, the last commit's tracked files (git archive,
# which writes the commit's time into cmake/source-date-epoch); elsewhere, in a tree unpacked
# from such a tarball, that tree without the build directory, packed the same way (sorted,
# owned by root, every time the recorded one). Either way, compressed without a name or time,
# and every member's mode 0644, or 0755 for directories and executables, whatever the umask
# of the checkout or the one git archive takes by default (002).
include("${SOURCE_DIR}/cmake/source-date.cmake") # and checkout.cmake
respostes_own_checkout("${SOURCE_DIR}" own)
get_filename_component(source "${SOURCE_DIR}" REALPATH)
if(own)
  execute_process(COMMAND git -C "${SOURCE_DIR}" -c tar.umask=022 archive --format=tar
                          --prefix=${PREFIX}/ HEAD
                  COMMAND gzip -9n
                  OUTPUT_FILE "${OUTPUT}" COMMAND_ERROR_IS_FATAL ANY)
else()
  respostes_source_date(epoch)
  file(RELATIVE_PATH build "${source}" "${BUILD_DIR}")
  execute_process(COMMAND tar -C "${SOURCE_DIR}" --exclude=./${build} --exclude=./build
                          --sort=name --mtime=@${epoch} --owner=0 --group=0 --numeric-owner
                          --mode=u+w,go-w,a+rX --format=gnu
                          --transform=s,^\\.,${PREFIX}, -cf - .
                  COMMAND gzip -9n
                  OUTPUT_FILE "${OUTPUT}" COMMAND_ERROR_IS_FATAL ANY)
endif()
message(STATUS "Source tarball: ${OUTPUT}")
