# SPDX-License-Identifier: Zlib
# Checks that each form of the window's definition that leaves C++ says what cmake/window.cmake
# says, name by name: the scripts' reading of it (scripts/identity.sh's window NAME), the macros the
# scripts build a C source with (window_c_defines, as the C compiler's preprocessor expands them)
# and the browser tests' module (frame.mjs, NAME as camelCase). A text must come out as that text,
# a number as the same number. Fails naming every disagreement.
# usage: cmake -DSOURCE_DIR=DIR -DFRAME_MJS=FILE -DC_COMPILER=CC -P window_forms.cmake
cmake_policy(VERSION 3.16)
include(${SOURCE_DIR}/cmake/window.cmake)
file(STRINGS ${SOURCE_DIR}/cmake/window.cmake sets REGEX "^set\\(")
set(names "")
foreach(line IN LISTS sets)
  string(REGEX REPLACE "^set\\(([A-Z_]+) .*" "\\1" name "${line}")
  list(APPEND names ${name})
endforeach()
list(LENGTH names count)
if(count LESS 8)
  message(FATAL_ERROR "cmake/window.cmake defines only ${count} names: ${names}")
endif()
set(wrong "")

# agrees(FORM NAME TEXT): TEXT is how FORM gives NAME's value: as a C or JavaScript literal where
# literal is set, else bare.
function(agrees form name text literal)
  set(value "${${name}}")
  if(value MATCHES "^(0x[0-9A-Fa-f]+|[0-9]+)$")
    set(same FALSE)
    if(text MATCHES "^(0x[0-9A-Fa-f]+|[0-9]+)$")
      math(EXPR given "${text}")
      math(EXPR defined "${value}")
      if(given EQUAL defined)
        set(same TRUE)
      endif()
    endif()
  elseif(literal)
    string(COMPARE EQUAL "${text}" "\"${value}\"" same)
  else()
    string(COMPARE EQUAL "${text}" "${value}" same)
  endif()
  if(NOT same)
    set(wrong "${wrong}\n  ${form} gives ${name} as [${text}], cmake/window.cmake as [${value}]"
      PARENT_SCOPE)
  endif()
endfunction()

# The scripts' reading, one name at a time.
foreach(name IN LISTS names)
  execute_process(COMMAND bash -c ". \"$0/scripts/identity.sh\" && window \"$1\"" ${SOURCE_DIR}
    ${name} OUTPUT_VARIABLE text RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    set(text "(status ${status})")
  endif()
  agrees("scripts/identity.sh's window" ${name} "${text}" FALSE)
endforeach()

# The C macros: each name alone on a line, expanded by the preprocessor with the scripts' -D flags.
list(JOIN names "\n" lines)
execute_process(COMMAND bash -c ". \"$0/scripts/identity.sh\" && mapfile -t d < <(window_c_defines) && \
printf '%s\\n' \"$2\" | \"$1\" \"\${d[@]}\" -E -P -x c -" ${SOURCE_DIR} ${C_COMPILER} "${lines}"
  OUTPUT_VARIABLE expanded RESULT_VARIABLE status)
string(REGEX REPLACE "\n+$" "" expanded "${expanded}")
string(REPLACE "\n" ";" expanded "${expanded}")
list(LENGTH expanded lines_out)
if(NOT status EQUAL 0 OR NOT lines_out EQUAL count)
  set(wrong "${wrong}\n  the C preprocessor gave ${lines_out} lines for ${count} names (status \
${status}): ${expanded}")
else()
  foreach(name IN LISTS names)
    list(FIND names ${name} at)
    list(GET expanded ${at} text)
    agrees("window_c_defines as C" ${name} "${text}" TRUE)
  endforeach()
endif()

# The browser tests' module: export const camelCase = literal;
file(READ ${FRAME_MJS} module)
foreach(name IN LISTS names)
  string(TOLOWER "${name}" lower)
  string(REPLACE "_" ";" words "${lower}")
  set(camel "")
  foreach(word IN LISTS words)
    if(camel STREQUAL "")
      set(camel "${word}")
    else()
      string(SUBSTRING "${word}" 0 1 first)
      string(TOUPPER "${first}" first)
      string(SUBSTRING "${word}" 1 -1 rest)
      string(APPEND camel "${first}${rest}")
    endif()
  endforeach()
  if(module MATCHES "export const ${camel} = ([^;\n]*);")
    agrees("frame.mjs" ${name} "${CMAKE_MATCH_1}" TRUE)
  else()
    set(wrong "${wrong}\n  frame.mjs exports no ${camel} (${name})")
  endif()
endforeach()

if(NOT wrong STREQUAL "")
  message(FATAL_ERROR "the window's forms disagree with cmake/window.cmake:${wrong}")
endif()
message(STATUS "${count} names, the same in the scripts, in C and in frame.mjs: ${names}")
