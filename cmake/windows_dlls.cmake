# SPDX-License-Identifier: Zlib
# Run at install time (cmake/windows.cmake): copies beside EXECUTABLE every DLL it loads, directly or
# through another, that lies in one of DLL_DIRS, by the names in the imports that OBJDUMP lists.
# The rest are Windows' own. (CMake's own file(GET_RUNTIME_DEPENDENCIES) lowercases the names,
# which finds nothing on a case-sensitive file system.)
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
# objdump's report read in English: in another language its "DLL Name:" is translated ("Nom DLL:"
# in French), no import would be found and the folder would go without SDL2.dll. For the rest of
# the install too, which reads objdump's reports as well.
set(ENV{LC_ALL} C)
unset(ENV{LANGUAGE})
get_filename_component(destination "${EXECUTABLE}" DIRECTORY)
set(pending "${EXECUTABLE}")
set(seen "")
while(pending)
  list(POP_FRONT pending file)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} -p ${file} failed")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(TOLOWER "${name}" key)
    if(key IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${key}")
    foreach(dir IN LISTS DLL_DIRS)
      if(EXISTS "${dir}/${name}")
        file(INSTALL "${dir}/${name}" DESTINATION "${destination}")
        list(APPEND pending "${dir}/${name}")
        break()
      endif()
    endforeach()
  endforeach()
endwhile()
cmake_policy(POP)
