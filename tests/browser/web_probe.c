// SPDX-License-Identifier: Zlib
/* What the web SDL offers and does with the program's first steps, asked of it in the page's
 * browser with the page's SDL environment: the render drivers it lists, the video driver SDL_Init
 * starts, and the facade operation of the first step that fails with SDL's text for it. The
 * browser tests compare the program with what this prints, one "name value" line each:
 *   render-driver NAME    (each, in SDL's order)
 *   video-driver NAME     (when SDL_Init started one)
 *   failed STEP : TEXT    (the first of Init, CreateWindow and CreateRenderer that failed)
 *   done                  (always last) */

#include <SDL.h>

#include <stdio.h>

static int Failed(const char* step) {
    printf("failed CSDL::%s : %s\n", step, SDL_GetError());
    return 1;
}

static int FirstSteps(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Failed("Init");
    printf("video-driver %s\n", SDL_GetCurrentVideoDriver());
    SDL_Window* window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          640, 480, SDL_WINDOW_SHOWN);
    if (window == NULL) return Failed("CreateWindow");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == NULL) return Failed("CreateRenderer");
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return 0;
}

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0) printf("render-driver %s\n", info.name);
    }
    FirstSteps();
    SDL_Quit();
    printf("done\n");
    return 0;
}
