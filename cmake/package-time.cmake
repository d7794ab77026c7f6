# Read by cpack before it makes each package. Every time that the packages record (the files'
# times, the build time of the .rpm) is SOURCE_DATE_EPOCH, which cpack and rpmbuild honour:
# set here from the sources where the caller has not set it.
include("${CPACK_RESPOSTES_SOURCE_DIR}/cmake/source-date.cmake")
respostes_source_date(epoch)
if(epoch STREQUAL "")
  message(FATAL_ERROR "no time to record in the packages: set SOURCE_DATE_EPOCH")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
