// SPDX-License-Identifier: Zlib
/* The demo as a C programmer would write it against SDL alone: the same SDL calls in the same
 * order, each result tested the same way, the same frame, and nothing but SDL and the C library.
 * The yardstick of the whole-program benchmark and of the window tests' timing and memory bounds.
 * Its title and frame are cmake/window.cmake's, given as macros by the build (window_macros).
 */

#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>

static void Fail(const char* what) {
    printf("Error in %s : %s\n", what, SDL_GetError());
    exit(1);
}

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) Fail("SDL_Init");
    SDL_Window* window =
        SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         FRAME_WIDTH, FRAME_HEIGHT, SDL_WINDOW_SHOWN);
    if (window == NULL) Fail("SDL_CreateWindow");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == NULL) Fail("SDL_CreateRenderer");
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, FRAME_WIDTH, FRAME_HEIGHT);
    if (texture == NULL) Fail("SDL_CreateTexture");

    Uint32* pixels = malloc(FRAME_WIDTH * FRAME_HEIGHT * sizeof *pixels);
    if (pixels == NULL) Fail("malloc");
    for (int i = 0; i < FRAME_WIDTH * FRAME_HEIGHT; ++i) pixels[i] = 0xFF000000 | FRAME_BACKGROUND;
    const float m = 1.0f / (float)FRAME_LINE_RUN;
    for (int x = 0; x <= FRAME_LINE_LAST_X; ++x)
        pixels[x + (int)(m * (float)x) * FRAME_WIDTH] = 0xFF000000 | FRAME_LINE_COLOUR;
    if (SDL_UpdateTexture(texture, NULL, pixels, FRAME_WIDTH * 4) != 0) Fail("SDL_UpdateTexture");
    if (SDL_RenderCopy(renderer, texture, NULL, NULL) != 0) Fail("SDL_RenderCopy");
    SDL_RenderPresent(renderer);

    SDL_Event event;
    int quit = 0;
    while (!quit) {
        if (SDL_PollEvent(&event) != 0 && event.type == SDL_QUIT) quit = 1;
    }

    free(pixels);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
