# SPDX-License-Identifier: Zlib
# The Windows zips (scripts/windows.sh) against the installed folder they are made from, FOLDER:
# ZIPS/NAME.zip and ZIPS/NAME-debug.zip, NAME as the build wrote it in ZIPS/windows/package-name.
# Each holds one folder named for it, its entries in name order: the program's, every file of the
# folder but the debug information (bin/*.debug) and the debug zip's readme; the debug zip, those
# (the readme as its README.txt) and the same licences. Each file as it is in the folder. Unpacked
# into WORK. And each entry as the same files give it on every build: dated from the release (the
# newest entry of CHANGELOG, as no SOURCE_DATE_EPOCH overrides it here), folders 755, files 644, no
# extra field (which would hold the owner and other times), as ZIPINFO lists them.
# usage: cmake -DFOLDER=DIR -DZIPS=DIR -DWORK=DIR -DCHANGELOG=FILE -DZIPINFO=PROGRAM -P zips.cmake
cmake_policy(VERSION 3.16)
file(READ "${ZIPS}/windows/package-name" name)
execute_process(COMMAND dpkg-parsechangelog -l "${CHANGELOG}" -S Timestamp
  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")  # string(TIMESTAMP) gives that time
string(TIMESTAMP release_time "%Y%m%d.%H%M%S" UTC)

# expect_fixed_entries(ZIP): ZIPINFO -T lists each entry as "MODE VERSION SYSTEM SIZE TYPE METHOD
# TIME NAME", TYPE's second character "-" where the entry has no extra field nor extended header.
function(expect_fixed_entries zip)
  execute_process(COMMAND ${ZIPINFO} -T "${zip}" OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[-d][-rwx]+ +[0-9.]+ +[a-z]+ +[0-9]+ +[tb][-lxX] +[a-zA-Z0-9]+ +[0-9.]+ [^\n]+"
    entries "${listing}")
  if(NOT entries)
    message(SEND_ERROR "${ZIPINFO} lists no entry of ${zip}")
  endif()
  list(LENGTH entries count)
  message(STATUS "${zip}: ${count} entries, each checked for its date, mode and extra fields")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE " +" ";" fields "${entry}")
    list(GET fields 0 mode)
    list(GET fields 4 type)
    list(GET fields 6 time)
    list(GET fields 7 entry_name)
    if(NOT mode MATCHES "^(drwxr-xr-x|-rw-r--r--)$")
      message(SEND_ERROR "${zip}: ${entry_name} has the mode ${mode}, not 755 or 644")
    endif()
    if(NOT type MATCHES "^.-$")
      message(SEND_ERROR "${zip}: ${entry_name} has an extra field or extended header (${type})")
    endif()
    if(NOT time STREQUAL release_time)
      message(SEND_ERROR "${zip}: ${entry_name} is dated ${time}, not the release's ${release_time}")
    endif()
  endforeach()
endfunction()

# expect_zip(ZIP TOP PAIRS...): ZIP holds TOP/ and in it exactly the files named by PAIRS, each a
# file of FOLDER and its name in the zip, each the same bytes.
function(expect_zip zip top)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${zip}" OUTPUT_VARIABLE listing
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${zip} cannot be listed")
  endif()
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" entries "${listing}")
  set(sorted ${entries})
  list(SORT sorted)
  if(NOT entries STREQUAL sorted)
    message(SEND_ERROR "${zip}: the entries are not in name order: ${entries}")
  endif()
  set(files "")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^${top}/")
      message(SEND_ERROR "${zip}: ${entry} is not in the folder ${top}/")
    elseif(NOT entry MATCHES "/$")
      string(REGEX REPLACE "^${top}/" "" file "${entry}")
      list(APPEND files "${file}")
    endif()
  endforeach()
  set(expected "")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs from to)
    list(APPEND expected "${to}")
    set(source_of_${to} "${from}")
  endwhile()
  list(SORT expected)
  list(SORT files)
  if(NOT files STREQUAL expected)
    message(SEND_ERROR "${zip} holds\n  ${files}\nnot\n  ${expected}")
    return()
  endif()
  file(REMOVE_RECURSE "${WORK}/${top}")
  file(MAKE_DIRECTORY "${WORK}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${zip}" WORKING_DIRECTORY "${WORK}"
    COMMAND_ERROR_IS_FATAL ANY)
  foreach(file IN LISTS files)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${top}/${file}"
      "${FOLDER}/${source_of_${file}}" RESULT_VARIABLE differs)
    if(differs)
      message(SEND_ERROR "${zip}: ${file} is not ${FOLDER}/${source_of_${file}}")
    endif()
  endforeach()
  list(LENGTH files count)
  message(STATUS "${zip}: ${top}/ and its ${count} files, as the folder has them")
endfunction()

file(GLOB_RECURSE all RELATIVE "${FOLDER}" "${FOLDER}/*")
set(program "")
set(debug README-debug.txt README.txt)
foreach(file IN LISTS all)
  if(file MATCHES "\\.debug$")
    list(APPEND debug "${file}" "${file}")
  elseif(NOT file STREQUAL "README-debug.txt")
    list(APPEND program "${file}" "${file}")
    if(file STREQUAL "LICENSE.txt" OR file MATCHES "^licenses/")
      list(APPEND debug "${file}" "${file}")
    endif()
  endif()
endforeach()
expect_zip("${ZIPS}/${name}.zip" "${name}" ${program})
expect_zip("${ZIPS}/${name}-debug.zip" "${name}-debug" ${debug})
expect_fixed_entries("${ZIPS}/${name}.zip")
expect_fixed_entries("${ZIPS}/${name}-debug.zip")
