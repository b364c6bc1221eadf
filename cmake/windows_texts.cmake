# SPDX-License-Identifier: Zlib
# Run at install time (cmake/windows.cmake): TEXTS is a list of pairs, a file or folder on this
# machine and where it goes in the installed folder; each file is written there with CR LF line
# ends, as Windows users read plain text. A folder's files go in its place by their names.
function(install_text from to)
  if(NOT EXISTS "${from}")
    message(FATAL_ERROR "${from} is not there, and the Windows folder owes it")
  endif()
  file(READ "${from}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  message(STATUS "Installing: ${CMAKE_INSTALL_PREFIX}/${to}")
  file(WRITE "${CMAKE_INSTALL_PREFIX}/${to}" "${text}")
endfunction()

while(TEXTS)
  list(POP_FRONT TEXTS from to)
  if(IS_DIRECTORY "${from}")
    file(GLOB_RECURSE files RELATIVE "${from}" "${from}/*")
    foreach(file IN LISTS files)
      install_text("${from}/${file}" "${to}/${file}")
    endforeach()
  else()
    install_text("${from}" "${to}")
  endif()
endwhile()
