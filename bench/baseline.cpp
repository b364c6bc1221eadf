// The demo written against SDL alone, with no facade and no classes: the same SDL calls in the same
// order, each result tested the same way, and the same frame. The yardstick of the whole-program
// benchmark.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::printf("Error in %s : %s\n", what, SDL_GetError());
    std::exit(1);
}

}  // namespace

int main(int /*argc*/, char* /*argv*/[]) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) Fail("SDL_Init");
    SDL_Window* window = SDL_CreateWindow("Bresenham Line", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
    if (window == nullptr) Fail("SDL_CreateWindow");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) Fail("SDL_CreateRenderer");
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, 640, 480);
    if (texture == nullptr) Fail("SDL_CreateTexture");

    const float m = 1.0f / 3.0f;
    std::vector<Uint32> pixels(640 * 480, 0xFF000000);
    for (int x = 0; x <= 30; ++x) {
        pixels[static_cast<std::size_t>(x + static_cast<int>(m * static_cast<float>(x)) * 640)] = 0xFFFFFFFF;
    }
    if (SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 4) != 0) Fail("SDL_UpdateTexture");
    if (SDL_RenderCopy(renderer, texture, nullptr, nullptr) != 0) Fail("SDL_RenderCopy");
    SDL_RenderPresent(renderer);

    SDL_Event event;
    bool quit = false;
    while (!quit) {
        if (SDL_PollEvent(&event) != 0 && event.type == SDL_QUIT) quit = true;
    }

    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
