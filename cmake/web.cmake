# SPDX-License-Identifier: Zlib
# What the web build adds: the page of each program, the glue a program needs in a browser, and
# the folder a static host serves. Included by the top-level CMakeLists.txt when building with
# emscripten (emcmake cmake).

# The glue, linked into each web program beside its own sources, which stay unchanged: the process
# entry that calls the program's main and hands its status on (web/entry.c), the turn given to the
# browser on each empty poll (web/turn.c, through --wrap=SDL_PollEvent) and the Close control's
# SDL_QUIT (web/close.c). An object library, so that the exported WebRequestQuit is linked although
# nothing in the program calls it.
add_library(web_glue OBJECT ${PROJECT_SOURCE_DIR}/web/entry.c ${PROJECT_SOURCE_DIR}/web/turn.c
  ${PROJECT_SOURCE_DIR}/web/close.c)
target_link_libraries(web_glue PRIVATE sdl2_headers project_options)

# bresenham_web_page(TARGET): builds TARGET as TARGET.js and TARGET.wasm with the glue, and makes
# its page TARGET.html beside them from web/page.html.in. SDL_MAIN_NEEDED makes SDL's header name
# the target's main SDL_main, for the glue's entry to call. ASYNCIFY lets the glue unwind to the
# browser and resume; EXIT_RUNTIME lets the end of the program reach the page with its status.
function(bresenham_web_page target)
  target_compile_definitions(${target} PRIVATE SDL_MAIN_NEEDED)
  target_link_libraries(${target} PRIVATE web_glue)
  target_link_options(${target} PRIVATE -sASYNCIFY -sEXIT_RUNTIME=1 LINKER:--wrap=SDL_PollEvent)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(PAGE_TARGET ${target})
  configure_file(${PROJECT_SOURCE_DIR}/web/page.html.in ${binary_dir}/${target}.html @ONLY)
endfunction()

bresenham_web_page(bresenham-line)

# The folder a static host serves as it is: the page, the .js and the .wasm side by side.
install(TARGETS bresenham-line RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE_DIR:bresenham-line>/bresenham-line.wasm
  ${PROJECT_BINARY_DIR}/bresenham-line.html DESTINATION .)
