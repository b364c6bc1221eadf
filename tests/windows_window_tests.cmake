# The Windows build under Wine, looked at from here: native tests of the Windows program's window in
# an X server of their own. BRESENHAM_WINDOWS_BUILD names the cross build's folder (for the probe
# and the bare-SDL baseline), BRESENHAM_WINDOWS_INSTALL the folder it was installed into. The
# build's own programs find their DLLs through WINEPATH, as scripts/test-windows sets it.
find_program(WINE wine REQUIRED)
find_program(WINESERVER wineserver REQUIRED)
set(BRESENHAM_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH
  "The Windows window tests' own Wine prefix: each test ends the Wine session in it")

# The render drivers that the Windows SDL lists, asked of it once here (which also makes the prefix
# on first use), so that every test process sees the same list.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY WINEPREFIX=${BRESENHAM_WINE_PREFIX} WINEDEBUG=-all
    ${WINE} ${BRESENHAM_WINDOWS_BUILD}/windows_probe.exe render-drivers
  OUTPUT_VARIABLE windows_render_drivers RESULT_VARIABLE probe_failed)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${BRESENHAM_WINE_PREFIX} ${WINESERVER} -k)
string(STRIP "${windows_render_drivers}" windows_render_drivers)
string(REGEX REPLACE "\r?\n" "," windows_render_drivers "${windows_render_drivers}")
if(probe_failed OR windows_render_drivers STREQUAL "")
  message(FATAL_ERROR "windows_probe.exe listed no render drivers under Wine (is WINEPATH set?)")
endif()
message(STATUS "Render drivers of the Windows SDL: ${windows_render_drivers}")

add_executable(windows_window_tests windows_window_test.cpp)
target_link_libraries(windows_window_tests PRIVATE
  xsession GTest::gtest GTest::gtest_main project_options)
target_compile_definitions(windows_window_tests PRIVATE
  WINE="${WINE}"
  WINE_PREFIX="${BRESENHAM_WINE_PREFIX}"
  WINDOWS_RENDER_DRIVERS="${windows_render_drivers}"
  WINDOWS_PROGRAM="${BRESENHAM_WINDOWS_INSTALL}/${CMAKE_INSTALL_BINDIR}/bresenham-line.exe"
  WINDOWS_PROBE="${BRESENHAM_WINDOWS_BUILD}/windows_probe.exe"
  WINDOWS_BASELINE="${BRESENHAM_WINDOWS_BUILD}/bench/baseline.exe")
# One at a time: they share the prefix, whose session each ends.
gtest_discover_tests(windows_window_tests
  PROPERTIES PROCESSORS 2 LABELS windows RESOURCE_LOCK wine_prefix)
