# SPDX-License-Identifier: Zlib
# Run at install time (cmake/windows.cmake): each program and DLL in FOLDER keeps its debug
# information in FILE.debug beside it, is stripped, and names that file with its checksum
# (.gnu_debuglink), which is where a debugger looks for it. A file already linked so is left as it
# is: stripped, it has nothing left to keep.
file(GLOB binaries "${FOLDER}/*.exe" "${FOLDER}/*.dll")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${OBJDUMP} -h ${binary} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
  if(sections MATCHES "\\.gnu_debuglink")
    continue()
  endif()
  message(STATUS "Stripping: ${binary}, its debug information in ${binary}.debug")
  execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${binary} ${binary}.debug
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${OBJCOPY} --strip-all --add-gnu-debuglink=${binary}.debug ${binary}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
