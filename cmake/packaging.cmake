# What the packages need, included by the top CMakeLists.txt. The package preset makes, in
# build/package: a .deb, an .rpm and a .tar.gz of the installed tree (cpack), and the source
# tarball (the dist target). The same commit gives the same bytes in each of them, whatever
# the build's path, time, umask, time zone, locale or directory order: they record the time
# of respostes_source_date() (source-date.cmake).
set(RESPOSTES_MAINTAINER "respostes maintainers <respostes@example.org>"
    CACHE STRING "Maintainer named in the packages")
set(RESPOSTES_HOMEPAGE "https://respostes.example.org/" CACHE STRING
    "Where the project lives, named in the packages")

set(CPACK_GENERATOR DEB RPM TGZ)
set(CPACK_PACKAGE_CONTACT "${RESPOSTES_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "The respostes authors")
set(CPACK_PACKAGE_HOMEPAGE_URL "${RESPOSTES_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# respostes_page_summary(PROGRAM VAR): the one-line description of PROGRAM, where it is written
# once: the line under NAME in its English page, "PROGRAM \- TEXT". A change to the page
# configures the build again.
function(respostes_page_summary program var)
  set(page "${PROJECT_SOURCE_DIR}/${program}/${program}.1")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${page}")
  file(READ "${page}" text)
  if(NOT text MATCHES "(^|\n)\\.SH NAME\n[^\\\\\n]* \\\\- ([^\n]+)")
    message(FATAL_ERROR "${page} has no line \"${program} \\- TEXT\" under .SH NAME")
  endif()
  string(REPLACE "\\-" "-" summary "${CMAKE_MATCH_2}")
  string(STRIP "${summary}" summary)
  set(${var} "${summary}" PARENT_SCOPE)
endfunction()

# respostes_wrap(PREFIX TEXT VAR): PREFIX, then TEXT in lines of at most 79 columns, which
# lintian (80 with the space the control file puts first) and rpmlint allow; the lines after
# the first are indented as far as PREFIX reaches.
function(respostes_wrap prefix text var)
  string(LENGTH "${prefix}" indent)
  string(REPEAT " " ${indent} margin)
  string(REPLACE " " ";" words "${text}")
  set(wrapped "")
  set(line "${prefix}")
  set(start "${prefix}")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" width)
    if(line STREQUAL start)
      string(APPEND line "${word}")
    elseif(width GREATER 79)
      string(APPEND wrapped "${line}\n")
      set(line "${margin}${word}")
      set(start "${margin}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${var} "${wrapped}${line}" PARENT_SCOPE)
endfunction()

# The packages' description: what the programs have in common, then a line for each, as its
# page gives it (indented, so that the package managers show the list as it is), then where
# their pages are.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Each program reads no more of standard input than its answer needs, and\n"
    "answers in Catalan:\n")
foreach(program IN LISTS PROGRAMS)
  respostes_page_summary(${program} summary)
  respostes_wrap("  ${program}: " "${summary}" entry)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "${entry}\n")
endforeach()
string(APPEND CPACK_PACKAGE_DESCRIPTION
       "Each has a manual page in English and in Catalan; respostes(7) lists them.")
set(CPACK_STRIP_FILES ON)
# Run by cpack on the staged tree: manual pages compressed, notes of the build tools out, the
# licence and changelog where each kind of package keeps them.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/package-tree.cmake")
# Run by cpack once it has packed: the tarball again, its members in sorted order.
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/package-tarball.cmake")
set(CPACK_RESPOSTES_OBJCOPY "${CMAKE_OBJCOPY}")
# Read by cpack before each package: sets SOURCE_DATE_EPOCH where it is not set.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/package-time.cmake")
set(CPACK_RESPOSTES_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
# Where package-tarball.cmake names the files made (package-files).
set(CPACK_RESPOSTES_BINARY_DIR "${PROJECT_BINARY_DIR}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Dependencies from dpkg-shlibdeps: none for static programs, which is why the package preset
# links them dynamically, as Debian builds its own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
set(CPACK_RPM_PACKAGE_URL "${RESPOSTES_HOMEPAGE}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The manual and licence directories belong to the system, not to this package.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/man/man7 /usr/share/man/ca
    /usr/share/man/ca/man1 /usr/share/man/ca/man7
    /usr/share/licenses)

# The .rpm's %changelog, from the changelog (Debian's format, newest first, as rpm's): each
# entry's trailer line becomes its heading, "* Tue Dec 22 2026 NAME <ADDRESS> - VERSION-1",
# its items "- ..." and their continuation lines follow.
file(STRINGS "${PROJECT_SOURCE_DIR}/changelog" lines)
set(rpm_changelog "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
    set(version "${CMAKE_MATCH_1}")
    set(items "")
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND items "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    string(APPEND rpm_changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} "
           "${CMAKE_MATCH_5} ${CMAKE_MATCH_1} - ${version}-${CPACK_RPM_PACKAGE_RELEASE}\n"
           "${items}\n")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND items "  ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
file(WRITE "${PROJECT_BINARY_DIR}/rpm-changelog" "${rpm_changelog}")
set(CPACK_RPM_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/rpm-changelog")
# Reproducible: the build time and host, and every file's time, from SOURCE_DATE_EPOCH; no
# links to the build ids, which would add files that differ in nothing a user needs.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${RESPOSTES_MAINTAINER}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none")

include(CPack)

# The source tarball, respostes-VERSION.tar.gz: the last commit's tracked files under one top
# directory (git archive), or, in a tree unpacked from such a tarball, that tree again.
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
          -D OUTPUT=${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz
          -D PREFIX=${PROJECT_NAME}-${PROJECT_VERSION} -D BUILD_DIR=${PROJECT_BINARY_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/dist.cmake
  VERBATIM)

# All four files: cmake --build DIR --target packages, which names them in DIR/package-files,
# one a line: the source tarball, then each that cpack makes (package-tarball.cmake). cpack
# runs under a fixed umask, since the modes of the files it makes on the way (the members of
# the .deb, the staged directories) come from the umask, and would end up in the packages.
add_custom_target(packages
  COMMAND sh -c "umask 022 && echo \"$1\" > package-files && exec \"$0\" --config CPackConfig.cmake"
          ${CMAKE_CPACK_COMMAND} ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz
  DEPENDS dist ${PROGRAMS}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  VERBATIM)
