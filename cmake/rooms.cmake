# SPDX-License-Identifier: Zlib
# The rooms of tests: room(NAME) adds the folder NAME, its tests labelled NAME, so that
# `ctest -L NAME` runs them and the scripts know each test's room.
#
# A leg of CI exists for some rooms and names them in BRESENHAM_MUST_RUN (rooms between spaces;
# the presets pass it on from the environment). There a skip would hide what the leg is for, so in
# those rooms a test that skips fails instead, whatever its reason; a room whose tools are missing
# stops the configuration (tests_not_run), as does one with no test; and a name that is no room
# built here stops it too, so that a misspelt name cannot leave a leg checking nothing.
#
# Functions for the rooms' folders:
#   discover_tests(TARGET [PROPERTY VALUE...])  gtest_discover_tests with what every test needs
#   skip_when_output(TEST REGEX)                 TEST skips where its output matches REGEX
#   skip_when_status(TEST CODE)                  TEST skips where it exits with status CODE
#   tests_not_run                                a room's one test where its desktop lacks tools
#                                                (what each lacks: desktops_missing, desktops.cmake)
#   desktop_tests(TARGET ...)                   a room's program of the real program on desktops
# and, after the last room, check_must_run_rooms().

set(BRESENHAM_MUST_RUN "" CACHE STRING "The rooms of tests that must run, none skipped (names between spaces)")
separate_arguments(must_run_rooms UNIX_COMMAND "${BRESENHAM_MUST_RUN}")

# room(NAME): the room in the folder NAME. must_run_room is ON in its folder where it must run;
# there a room with no test stops the configuration.
function(room name)
  set(must_run_room OFF)
  if(name IN_LIST must_run_rooms)
    set(must_run_room ON)
  endif()
  add_subdirectory(${name})
  set_property(DIRECTORY ${name} PROPERTY LABELS ${name})
  set_property(GLOBAL APPEND PROPERTY bresenham_rooms ${name})
  # A room that must run with no test at all: its plain tests and its test programs counted.
  get_property(plain DIRECTORY ${name} PROPERTY TESTS)
  get_property(programs DIRECTORY ${name} PROPERTY bresenham_test_programs)
  if(must_run_room AND NOT plain AND NOT programs)
    message(FATAL_ERROR "The ${name} tests must run here (BRESENHAM_MUST_RUN), but this build "
      "has none of them.")
  endif()
endfunction()

# check_must_run_rooms(): stops with an error where BRESENHAM_MUST_RUN names a room not built.
function(check_must_run_rooms)
  get_property(rooms GLOBAL PROPERTY bresenham_rooms)
  foreach(name ${must_run_rooms})
    if(NOT name IN_LIST rooms)
      list(JOIN rooms " " built)
      message(FATAL_ERROR "BRESENHAM_MUST_RUN names the room \"${name}\", which this build has "
        "not (its rooms: ${built}): its tests cannot run here.")
    endif()
  endforeach()
endfunction()

# discover_tests(TARGET [PROPERTY VALUE...]): gtest_discover_tests with what every room's test
# program needs: the properties given, then test_properties (every test's, where the caller sets
# it), bounded in listing its tests by discovery_timeout seconds (where set; else 30). In a room
# that must run, a GoogleTest skip is a failure (skips_fail.cpp, built into the room's programs).
function(discover_tests target)
  if(NOT discovery_timeout)
    set(discovery_timeout 30)
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT ${discovery_timeout}
    PROPERTIES ${ARGN} ${test_properties})
  set_property(DIRECTORY APPEND PROPERTY bresenham_test_programs ${target})
  if(must_run_room)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/skips_fail.cpp)
  endif()
endfunction()

# skip_when_output(TEST REGEX): TEST, added with add_test, skips where its output matches REGEX;
# in a room that must run, it fails there.
function(skip_when_output test regex)
  if(must_run_room)
    set_tests_properties(${test} PROPERTIES FAIL_REGULAR_EXPRESSION "${regex}")
  else()
    set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "${regex}")
  endif()
endfunction()

# skip_when_status(TEST CODE): TEST, added with add_test, skips where it exits with status CODE; in
# a room that must run, it fails there.
function(skip_when_status test code)
  if(NOT must_run_room)
    set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE ${code})
  endif()
endfunction()

# tests_not_run(TARGET TITLE MACRO WHAT MISSING [RELEASE]): where any of them is missing, TARGET as
# the room's one test that says so, its source seeing MACRO defined as the text "<WHAT> are not
# installed here (missing: <MISSING>)", then how to have them: these desktops' packages are
# installed only when asked for, from Debian 13 on, or from RELEASE (12 for GNOME's shell). In a
# room that must run, the configuration stops there instead.
function(tests_not_run target title macro what missing)
  list(JOIN missing ", " missing)
  if(must_run_room)
    message(FATAL_ERROR "${title} tests must run here (BRESENHAM_MUST_RUN), but ${what} are not "
      "installed (missing: ${missing})")
  endif()
  message(STATUS "${title} tests: not run, missing ${missing}")
  set(from 13)
  if(ARGC GREATER 5)
    set(from ${ARGV5})
  endif()
  set(how ", which scripts/test --with-desktops installs from Debian ${from} on")
  target_compile_definitions(${target} PRIVATE
    "${macro}=\"${what} are not installed here (missing: ${missing})${how}\"")
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main project_options)
endfunction()

# desktop_tests(TARGET [SOURCES src...] [LIBRARIES lib...] [DEFINITIONS def...] [DEPENDS tgt...]):
# TARGET, made by the room, as a program of tests of the real program on desktops: with the
# scenarios every desktop shares (tests/support/each_desktop.h) and what its tests need, told where
# the program and the bare-SDL baseline are (BRESENHAM_LINE, BASELINE), where the sources are
# (SOURCE_DIR) and whether the build is sanitized (BRESENHAM_SANITIZED), and built after them.
function(desktop_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS")
  target_sources(${target} PRIVATE ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE each_desktop on_desktop sdl_in_use SDL2::SDL2
    GTest::gtest GTest::gtest_main project_options ${arg_LIBRARIES})
  target_compile_definitions(${target} PRIVATE
    BRESENHAM_LINE="$<TARGET_FILE:bresenham-line>" BASELINE="$<TARGET_FILE:baseline>"
    SOURCE_DIR="${PROJECT_SOURCE_DIR}" $<$<BOOL:${BRESENHAM_SANITIZE}>:BRESENHAM_SANITIZED>
    ${arg_DEFINITIONS})
  add_dependencies(${target} bresenham-line baseline ${arg_DEPENDS})
endfunction()
