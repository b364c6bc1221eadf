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

# bresenham_web_page(TARGET [HEADING TEXT] [ABOUT TEXT] [COLOPHON HTML]): builds TARGET as TARGET.js
# and TARGET.wasm with the glue, and makes its page TARGET.html beside them from web/page.html.in,
# headed HEADING (TARGET by default) over ABOUT, one sentence of what its canvas shows, and closed
# by COLOPHON, a paragraph of what the page is (none by default). SDL_MAIN_NEEDED makes
# SDL's header name the target's main SDL_main, for the glue's entry to call. ASYNCIFY lets the glue
# unwind to the browser and resume; EXIT_RUNTIME lets the end of the program reach the page with its
# status. MODULARIZE makes the .js a function, createProgram, that makes a new instance of the
# program each time it is called, with memory of its own: the page's Run again calls it anew, and
# hands each instance the page's SDL environment through ENV.
function(bresenham_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 page "" "HEADING;ABOUT;COLOPHON" "")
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
  set(PAGE_COLOPHON "${page_COLOPHON}")
  configure_file(${PROJECT_SOURCE_DIR}/web/page.html.in ${binary_dir}/${target}.html @ONLY)
endfunction()

# The frame as cmake/window.cmake defines it.
math(EXPR line_pixels "${FRAME_LINE_LAST_X} + 1")
bresenham_web_page(bresenham-line HEADING "${BRESENHAM_NAME}"
  ABOUT "The canvas shows the program's one frame: a ${FRAME_WIDTH} × ${FRAME_HEIGHT} window painted \
black, with a short white line of ${line_pixels} pixels drawn from its top-left corner into the program's own frame buffer and \
shown once."
  COLOPHON "<p id=\"colophon\">${BRESENHAM_NAME} ${PROJECT_VERSION}: the program, built for the \
web, free under the <a href=\"LICENSE.txt\">zlib licence</a>, with SDL2 built in, free under \
<a href=\"licenses/SDL2/LICENSE.txt\">its licence</a> with \
<a href=\"licenses/SDL2/copyright.txt\">the notices of its parts</a>. \
<a href=\"README.txt\">README.txt</a> says how to serve this folder and what is in it.</p>")

# The folder a static host serves as it is: the page, the .js and the .wasm side by side; the
# folder's own page (index.html), which sends the browser on to the program's; its readme; the
# program's licence, and SDL's, built into it, with the texts SDL asks to keep with it, which
# scripts/web.sh keeps beside the licence SDL installed.
get_filename_component(sdl_licenses "${SDL2_DIR}/../../../share/licenses/SDL2" ABSOLUTE)
foreach(notice LICENSE.txt README-SDL.txt copyright.txt)
  if(NOT EXISTS ${sdl_licenses}/${notice})
    message(FATAL_ERROR "No ${sdl_licenses}/${notice}: the web folder carries SDL's licence and "
      "notices, which scripts/sdl.sh keeps beside the SDL it builds")
  endif()
endforeach()
set(PAGE_TARGET bresenham-line)
set(BRESENHAM_PLACEHOLDER_NOTE "")
if(BRESENHAM_PLACEHOLDER)
  set(BRESENHAM_PLACEHOLDER_NOTE " (a placeholder: the project has no public home yet)")
endif()
configure_file(${PROJECT_SOURCE_DIR}/web/index.html.in index.html @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/web/README.txt.in README.txt @ONLY)
install(TARGETS bresenham-line RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE_DIR:bresenham-line>/bresenham-line.wasm
  ${PROJECT_BINARY_DIR}/bresenham-line.html ${PROJECT_BINARY_DIR}/index.html
  ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(DIRECTORY ${sdl_licenses}/ DESTINATION licenses/SDL2)
