// SPDX-License-Identifier: Zlib
// Asks the Windows SDL what the Windows window tests need to know of it, from inside Wine:
//   windows_probe render-drivers   the render drivers SDL lists, one name a line
//   windows_probe failure          takes the program's first steps in this environment: video
//                                  start, a shown 640 x 480 window, an accelerated renderer. Prints
//                                  the step that failed (Init, CreateWindow, CreateRenderer) and
//                                  SDL's error text, a line each, or "none" and the renderer made

#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "render-drivers") == 0) {
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0) std::printf("%s\n", info.name);
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "failure") == 0) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::printf("Init\n%s\n", SDL_GetError()) < 0;
        SDL_Window* window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED,
                                              SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
        if (window == nullptr) return std::printf("CreateWindow\n%s\n", SDL_GetError()) < 0;
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (renderer == nullptr) return std::printf("CreateRenderer\n%s\n", SDL_GetError()) < 0;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) != 0) return 1;
        std::printf("none\n%s\n", info.name);
        SDL_Quit();
        return 0;
    }
    std::fprintf(stderr, "usage: windows_probe render-drivers | failure\n");
    return 2;
}
