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

# bresenham_web_page(TARGET [HEADING TEXT] [ABOUT TEXT]): builds TARGET as TARGET.js and TARGET.wasm
# with the glue, and makes its page TARGET.html beside them from web/page.html.in, headed HEADING
# (TARGET by default) over ABOUT, one sentence of what its canvas shows. SDL_MAIN_NEEDED makes
# SDL's header name the target's main SDL_main, for the glue's entry to call. ASYNCIFY lets the glue
# unwind to the browser and resume; EXIT_RUNTIME lets the end of the program reach the page with its
# status. MODULARIZE makes the .js a function, createProgram, that makes a new instance of the
# program each time it is called, with memory of its own: the page's Run again calls it anew, and
# hands each instance the page's SDL environment through ENV.
function(bresenham_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 page "" "HEADING;ABOUT" "")
  if(NOT page_HEADING)
    set(page_HEADING ${target})
  endif()
  if(NOT page_ABOUT)
    set(page_ABOUT "The canvas shows what ${target} draws.")
  endif()
  target_compile_definitions(${target} PRIVATE SDL_MAIN_NEEDED)
  target_link_libraries(${target} PRIVATE web_glue)
  target_link_options(${target} PRIVATE -sASYNCIFY -sEXIT_RUNTIME=1 LINKER:--wrap=SDL_PollEvent
    -sMODULARIZE=1 -sEXPORT_NAME=createProgram -sEXPORTED_RUNTIME_METHODS=ENV)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(PAGE_TARGET ${target})
  set(PAGE_HEADING ${page_HEADING})
  set(PAGE_ABOUT ${page_ABOUT})
  configure_file(${PROJECT_SOURCE_DIR}/web/page.html.in ${binary_dir}/${target}.html @ONLY)
endfunction()

bresenham_web_page(bresenham-line HEADING "${BRESENHAM_NAME}"
  ABOUT "The canvas shows the program's one frame: a 640 × 480 window painted black, with a short \
white line of 31 pixels drawn from its top-left corner into the program's own frame buffer and \
shown once.")

# The folder a static host serves as it is: the page, the .js and the .wasm side by side.
install(TARGETS bresenham-line RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE_DIR:bresenham-line>/bresenham-line.wasm
  ${PROJECT_BINARY_DIR}/bresenham-line.html DESTINATION .)
