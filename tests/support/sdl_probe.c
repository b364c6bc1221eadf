// SPDX-License-Identifier: Zlib
/* What SDL itself does in this environment, with nothing of the program's own: the program's first
 * steps (video start, a shown 640 x 480 window, an accelerated renderer) taken with bare SDL calls.
 * The same source is built for Linux, for Windows (run under Wine) and for the web (a page), and
 * prints the same "key=value" lines everywhere, in this order (tests/support/sdl_probe_output.h
 * reads them for the C++ tests, tests/browser/browser.mjs for the browser's):
 *   render-drivers=NAME,NAME,...  the render drivers SDL lists, in its order
 *   video-driver=NAME             the video driver SDL_Init started; empty when it failed
 *   step=CSDL::OPERATION          the facade operation of the first step that failed (Init,
 *                                 CreateWindow or CreateRenderer); empty when none failed
 *   error=TEXT                    SDL's text for that step; empty when none failed
 *   renderer=NAME                 the renderer made; empty when none was
 *   window-size=WIDTH HEIGHT      SDL_GetWindowSize; 0 0 without a window
 *   output-size=WIDTH HEIGHT      SDL_GetRendererOutputSize, the pixels SDL draws the window in;
 *                                 0 0 without a renderer
 *   scale-to-display=0 or 1       SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY as SDL reads it: SDL 3 then
 *                                 makes a window that was not asked for high density one to one
 *                                 with the display's pixels (sdl2-compat turns it on)
 *   done=yes                      last, once everything made is released
 * With the one argument render-drivers it prints that line and done=yes alone, starting nothing. */

#include <SDL.h>

#include <stdio.h>
#include <string.h>

static void RenderDrivers(void) {
    const int count = SDL_GetNumRenderDrivers();
    printf("render-drivers=");
    for (int i = 0, listed = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
        printf("%s%s", listed++ > 0 ? "," : "", info.name);
    }
    printf("\n");
}

static void FirstSteps(void) {
    const int started = SDL_Init(SDL_INIT_VIDEO) == 0;
    const char* video = started ? SDL_GetCurrentVideoDriver() : NULL;
    SDL_Window* window = started
                             ? SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED,
                                                SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN)
                             : NULL;
    SDL_Renderer* renderer =
        window != NULL ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : NULL;
    const char* step = !started           ? "CSDL::Init"
                       : window == NULL   ? "CSDL::CreateWindow"
                       : renderer == NULL ? "CSDL::CreateRenderer"
                                          : "";
    SDL_RendererInfo info;
    const char* made =
        renderer != NULL && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
    int sizes[4] = {0, 0, 0, 0};
    if (window != NULL) SDL_GetWindowSize(window, &sizes[0], &sizes[1]);
    if (renderer != NULL) SDL_GetRendererOutputSize(renderer, &sizes[2], &sizes[3]);
    printf("video-driver=%s\n", video != NULL ? video : "");
    printf("step=%s\n", step);
    printf("error=%s\n", *step != '\0' ? SDL_GetError() : "");
    printf("renderer=%s\n", made);
    printf("window-size=%d %d\n", sizes[0], sizes[1]);
    printf("output-size=%d %d\n", sizes[2], sizes[3]);
    printf("scale-to-display=%d\n",
           SDL_GetHintBoolean("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", SDL_FALSE) ? 1 : 0);
    if (renderer != NULL) SDL_DestroyRenderer(renderer);
    if (window != NULL) SDL_DestroyWindow(window);
    SDL_Quit();
}

int main(int argc, char* argv[]) {
    RenderDrivers();
    if (!(argc == 2 && strcmp(argv[1], "render-drivers") == 0)) FirstSteps();
    printf("done=yes\n");
    return 0;
}
