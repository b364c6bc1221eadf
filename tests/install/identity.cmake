# SPDX-License-Identifier: Zlib
# The project's identity, written once in cmake/identity.cmake, as every file that states it states
# it: the metainfo made from it (METAINFO, its id, name, homepage and developer, and its newest
# release, which must be this version of this date), and the files read as they lie in the tree,
# checked against it: debian/control, debian/copyright and debian/changelog's newest entry (name,
# maintainer, version and date), the desktop entry (its name, and the same categories as the
# metainfo's). While the identity is a placeholder, no page for people asks them to mail its
# address. Every difference is listed; any fails.
# usage: cmake -DSOURCE_DIR=DIR -DMETAINFO=FILE -P identity.cmake
cmake_policy(VERSION 3.16)
include(${SOURCE_DIR}/cmake/identity.cmake)
set(wrong "")

# expect(WHAT SEEN EXPECTED): lists WHAT where SEEN differs from EXPECTED.
function(expect what seen expected)
  if(NOT seen STREQUAL expected)
    set(wrong "${wrong}\n  ${what}: '${seen}', the identity says '${expected}'" PARENT_SCOPE)
  endif()
endfunction()

# first_match(VAR TEXT REGEX): the first group of REGEX's first match in TEXT.
function(first_match var text regex)
  if(text MATCHES "${regex}")
    set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${var} "(none)" PARENT_SCOPE)
  endif()
endfunction()

set(contact "${BRESENHAM_MAINTAINER} <${BRESENHAM_MAINTAINER_EMAIL}>")

file(READ ${SOURCE_DIR}/debian/control control)
first_match(source "${control}" "\nSource: ([^\n]*)")
expect("debian/control Source" "${source}" "${BRESENHAM_PACKAGE}")
first_match(maintainer "${control}" "\nMaintainer: ([^\n]*)")
expect("debian/control Maintainer" "${maintainer}" "${contact}")

file(READ ${SOURCE_DIR}/debian/copyright copyright)
first_match(name "${copyright}" "\nUpstream-Name: ([^\n]*)")
expect("debian/copyright Upstream-Name" "${name}" "${BRESENHAM_PACKAGE}")
first_match(upstream "${copyright}" "\nUpstream-Contact: ([^\n]*)")
expect("debian/copyright Upstream-Contact" "${upstream}" "${contact}")
string(REGEX MATCHALL "\nFiles: [^\n*]+" named "${copyright}")
foreach(files IN LISTS named)
  string(REGEX REPLACE "^\nFiles: " "" path "${files}")
  if(NOT EXISTS ${SOURCE_DIR}/${path})
    string(APPEND wrong "\n  debian/copyright names ${path}, which is not in the tree")
  endif()
endforeach()

# The newest entry: its first line and its trailer, the first of each.
file(STRINGS ${SOURCE_DIR}/debian/changelog changelog)
list(GET changelog 0 heading)
first_match(package "${heading}" "^([^ ]+) ")
expect("debian/changelog's newest entry's package" "${package}" "${BRESENHAM_PACKAGE}")
first_match(version "${heading}" "^[^ ]+ \\(([^)]+)\\)")
expect("debian/changelog's newest version" "${version}" "${BRESENHAM_VERSION}")
foreach(line IN LISTS changelog)
  if(line MATCHES "^ -- (.+)  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    set(by "${CMAKE_MATCH_1}")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months "${CMAKE_MATCH_3}" month)
    math(EXPR month "${month} + 1")
    set(day "${CMAKE_MATCH_2}")
    foreach(part month day)
      string(LENGTH "${${part}}" length)
      if(length EQUAL 1)
        set(${part} "0${${part}}")
      endif()
    endforeach()
    set(date "${CMAKE_MATCH_4}-${month}-${day}")
    break()
  endif()
endforeach()
expect("debian/changelog's newest entry's maintainer" "${by}" "${contact}")
expect("debian/changelog's newest entry's date" "${date}" "${BRESENHAM_RELEASE_DATE}")

get_filename_component(metainfo_name ${METAINFO} NAME)
expect("the metainfo's file name" "${metainfo_name}" "${BRESENHAM_ID}.metainfo.xml")
file(READ ${METAINFO} metainfo)
first_match(id "${metainfo}" "<id>([^<]*)</id>")
expect("the metainfo's id" "${id}" "${BRESENHAM_ID}")
first_match(name "${metainfo}" "<name>([^<]*)</name>")
expect("the metainfo's name" "${name}" "${BRESENHAM_NAME}")
first_match(homepage "${metainfo}" "<url type=\"homepage\">([^<]*)</url>")
expect("the metainfo's homepage" "${homepage}" "${BRESENHAM_HOMEPAGE}")
first_match(developer "${metainfo}" "<developer id=\"([^\"]*)\">")
expect("the metainfo's developer" "${developer}" "${BRESENHAM_DEVELOPER_ID}")
first_match(release "${metainfo}" "<release ([^>]*)>")
first_match(release_version "${release}" "version=\"([^\"]*)\"")
expect("the metainfo's newest release" "${release_version}" "${BRESENHAM_VERSION}")
first_match(release_date "${release}" "date=\"([^\"]*)\"")
expect("the metainfo's newest release's date" "${release_date}" "${BRESENHAM_RELEASE_DATE}")

# The desktop entry's categories and the metainfo's, each in its order.
file(READ ${SOURCE_DIR}/data/bresenham-line.desktop entry)
first_match(entry_name "${entry}" "\nName=([^\n]*)")
expect("the desktop entry's Name" "${entry_name}" "${BRESENHAM_NAME}")
first_match(entry_categories "${entry}" "\nCategories=([^\n]*)")
string(REGEX REPLACE ";$" "" entry_categories "${entry_categories}")
string(REGEX MATCHALL "<category>[^<]*</category>" categories "${metainfo}")
string(REGEX REPLACE "</?category>" "" categories "${categories}")
if(NOT entry_categories STREQUAL categories)
  string(APPEND wrong "\n  the desktop entry's categories '${entry_categories}' and the "
    "metainfo's '${categories}' differ")
endif()

# No page for people sends them to an address that receives no mail.
if(BRESENHAM_PLACEHOLDER)
  foreach(page README.md CONTRIBUTING.md docs/testing.md docs/bresenham-line.1)
    file(READ ${SOURCE_DIR}/${page} text)
    string(FIND "${text}" "${BRESENHAM_MAINTAINER_EMAIL}" at)
    string(FIND "${text}" "address in `debian/control`" asks)
    if(at GREATER -1 OR asks GREATER -1)
      string(APPEND wrong "\n  ${page} gives the placeholder address, which receives no mail")
    endif()
  endforeach()
endif()

if(wrong)
  message(FATAL_ERROR "The project's identity (cmake/identity.cmake) is stated otherwise:${wrong}")
endif()
message(STATUS "${BRESENHAM_NAME} ${BRESENHAM_VERSION} of ${BRESENHAM_RELEASE_DATE}, "
  "${BRESENHAM_ID}, ${contact}: the same in every file that states it")
