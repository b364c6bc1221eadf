# SPDX-License-Identifier: Zlib
# What the Windows build adds: the program's resources (its icon and version information), and the
# folder a Windows user gets: the program with every DLL it loads, each stripped and its debug
# information kept beside it in a .debug file, a readme, and every licence text they owe. Included
# by the top-level CMakeLists.txt when building for Windows. scripts/windows.sh makes the two zips
# from the installed folder: the program's, and the debug information's.

# What the program is, as Explorer shows it in its properties, from the project's own name, version
# and description and LICENSE's copyright line; and its icon, the desktop entry's picture, made at
# build time by data/icon.cmake as resource data.
enable_language(RC)
if(NOT SDL2_PREFIX)
  message(FATAL_ERROR "SDL2's CMake package gives no SDL2_PREFIX, where its licences lie")
endif()
if(NOT PROJECT_DESCRIPTION)
  message(FATAL_ERROR "project() gives no DESCRIPTION, which the Windows program's version "
    "information shows")
endif()
string(REPLACE "." ";" version_words "${PROJECT_VERSION}.0.0.0")
list(SUBLIST version_words 0 4 version_words)
list(JOIN version_words "," version_words)
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" copyright_line REGEX "^Copyright" LIMIT_COUNT 1)
string(REPLACE "\"" "\"\"" rc_description "${PROJECT_DESCRIPTION}")
string(REPLACE "\"" "\"\"" rc_copyright "${copyright_line}. The zlib licence: LICENSE.txt")
set(rc_file_name "${PROJECT_NAME}${CMAKE_EXECUTABLE_SUFFIX}")
configure_file(cmake/windows.rc.in bresenham-line.rc @ONLY)
add_custom_command(OUTPUT bresenham-line-icon.rc
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=bresenham-line-icon.rc -P ${PROJECT_SOURCE_DIR}/data/icon.cmake
  DEPENDS data/icon.cmake cmake/window.cmake VERBATIM)
target_sources(bresenham-line PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/bresenham-line.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/bresenham-line.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/bresenham-line-icon.rc)

# The same sources give the same files wherever they are built: debug information names the source
# folder as the source archive's folder, the build folder as build and SDL's (in the cache, or
# wherever CMAKE_PREFIX_PATH found it) as SDL2-<version>, and the linker writes no time into the
# files. The debug information itself goes to the .debug files at install.
target_compile_options(project_options INTERFACE
  $<$<COMPILE_LANGUAGE:C,CXX>:-g -ffile-prefix-map=${SDL2_PREFIX}=SDL2-${SDL2_VERSION}
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=${PROJECT_NAME}-${PROJECT_VERSION}
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=build>)
target_link_options(project_options INTERFACE LINKER:--no-insert-timestamp)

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
find_program(MINGW_OBJCOPY NAMES ${CMAKE_CXX_COMPILER_TARGET}-objcopy x86_64-w64-mingw32-objcopy
  objcopy REQUIRED)
set(windows_dll_dirs "$<TARGET_FILE_DIR:SDL2::SDL2>" "${mingw_runtime_dir}"
  "/usr/x86_64-w64-mingw32/lib")
set(windows_bin "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
install(CODE "
  set(OBJDUMP \"${MINGW_OBJDUMP}\")
  set(DLL_DIRS \"${windows_dll_dirs}\")
  set(EXECUTABLE \"${windows_bin}/$<TARGET_FILE_NAME:bresenham-line>\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/windows_dlls.cmake\")
")
# Then each of them stripped, its debug information in FILE.debug beside it (cmake/windows_strip.cmake).
install(CODE "
  set(OBJCOPY \"${MINGW_OBJCOPY}\")
  set(OBJDUMP \"${MINGW_OBJDUMP}\")
  set(FOLDER \"${windows_bin}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/windows_strip.cmake\")
")

# The readmes, of the program's zip and of the debug information's, and the licence texts: the
# project's; SDL's licence and the notices its source asks to keep, which scripts/sdl.sh keeps in
# SDL's share/licenses/SDL2/ (its own LICENSE.txt, README-SDL.txt, Debian's record of every part's
# licence, and the licences of the code of others it compiles in); and the notice of the mingw-w64
# runtime, whose start-up code is linked into the program and the DLL. All as Windows users read
# plain text, with CR LF (cmake/windows_texts.cmake).
# The zips' name, NAME.zip and NAME-debug.zip (scripts/windows.sh reads it from windows/package-name),
# and the readmes' titles, underlined.
set(windows_package "${PROJECT_NAME}-${PROJECT_VERSION}-win64")
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/windows/package-name" "${windows_package}")
set(windows_title "${PROJECT_NAME} ${PROJECT_VERSION} for Windows (64-bit)")
set(windows_debug_title "Debugging information of ${windows_title}")
foreach(title windows_title windows_debug_title)
  string(LENGTH "${${title}}" length)
  string(REPEAT "=" ${length} underline)
  string(APPEND ${title} "\n${underline}")
endforeach()
configure_file(data/windows/README.txt.in windows/README.txt @ONLY)
configure_file(data/windows/README-debug.txt.in windows/README-debug.txt @ONLY)
set(windows_texts
  "${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt" README.txt
  "${CMAKE_CURRENT_BINARY_DIR}/windows/README-debug.txt" README-debug.txt
  "${PROJECT_SOURCE_DIR}/LICENSE" LICENSE.txt
  "${SDL2_PREFIX}/share/licenses/SDL2" licenses/SDL2
  /usr/share/doc/mingw-w64-x86-64-dev/copyright licenses/mingw-w64/copyright.txt)
install(CODE "
  set(TEXTS \"${windows_texts}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/windows_texts.cmake\")
")
