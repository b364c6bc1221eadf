# SPDX-License-Identifier: Zlib
# What the Windows build adds: the folder a Windows user gets, its zip, and the programs and checks
# that the Windows tests use. Included by the top-level CMakeLists.txt when building for Windows.

# bresenham-line.exe goes with every DLL it loads that is not Windows' own: SDL2.dll and whatever
# of the mingw runtime it imports, found where this build's SDL and compiler keep them
# (cmake/windows_dlls.cmake). What is not found there is Windows' own (KERNEL32.dll, msvcrt.dll,
# ...); a test runs the installed folder in a Wine prefix of its own with no other DLL path, so a
# missed one shows.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc_file OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(mingw_runtime_dir "${libgcc_file}" DIRECTORY)
find_program(MINGW_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump x86_64-w64-mingw32-objdump
  objdump REQUIRED)
set(windows_dll_dirs "$<TARGET_FILE_DIR:SDL2::SDL2>" "${mingw_runtime_dir}"
  "/usr/x86_64-w64-mingw32/lib")
install(CODE "
  set(OBJDUMP \"${MINGW_OBJDUMP}\")
  set(DLL_DIRS \"${windows_dll_dirs}\")
  set(EXECUTABLE \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:bresenham-line>\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/windows_dlls.cmake\")
")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-win64")
include(CPack)
