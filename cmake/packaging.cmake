# What the packages need, included by the top CMakeLists.txt. The package preset makes, in build/package:
# a .deb, an .rpm and a .tar.gz of the installed tree (cpack), and the source tarball (the
# dist target). The same commit gives the same bytes in each of them, whatever the build's
# path, time, umask, time zone, locale or directory order: they record the time of
# respostes_source_date() (source-date.cmake).
set(RESPOSTES_MAINTAINER "respostes maintainers <respostes@example.org>"
    CACHE STRING "Maintainer named in the packages")
set(RESPOSTES_HOMEPAGE "https://respostes.example.org/" CACHE STRING
    "Where the project lives, named in the packages")

set(CPACK_GENERATOR DEB RPM TGZ)
set(CPACK_PACKAGE_CONTACT "${RESPOSTES_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "The respostes authors")
set(CPACK_PACKAGE_HOMEPAGE_URL "${RESPOSTES_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "seqpick names the integer at a given position of a sequence ended by -1,\n"
    "letterfind tells whether a letter a comes before the first period, lettercount\n"
    "counts the letters a before it, and greet says hello. Each reads standard input\n"
    "no further than its answer needs and answers in Catalan.")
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
    /usr/share/man /usr/share/man/man1 /usr/share/man/ca /usr/share/man/ca/man1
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

# All four files: cmake --build DIR --target packages. cpack runs under a fixed umask,
# since the modes of the files it makes on the way (the members of the .deb, the staged
# directories) come from the umask, and would end up in the packages.
add_custom_target(packages
  COMMAND sh -c "umask 022 && exec \"$0\" --config CPackConfig.cmake" ${CMAKE_CPACK_COMMAND}
  DEPENDS dist ${PROGRAMS}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  VERBATIM)
