#include "framebuffer/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CScreen screen;

void CScreen::Open(const char* title, int w, int h) {
    sdl.Init(SDL_INIT_VIDEO);
    width = w;
    height = h;
    window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                              height, SDL_WINDOW_SHOWN);
    renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

// The array is allocated as raw storage and its pixels made by Fill: constructing each pixel first
// would write every one of them twice. A failed allocation is reported like any other fatal
// failure instead of escaping as an exception, which would abort the process.
void CScreen::CreateBuffer() {
    texture = sdl.CreateTexture(renderer, kColorFormat, SDL_TEXTUREACCESS_STATIC, width, height);
    const std::size_t count = static_cast<std::size_t>(std::max(width * height, 0));
    pixels = static_cast<CColor*>(std::calloc(count, sizeof(CColor)));
    if (pixels == nullptr) {
        sdl.OutOfMemory();
        sdl.Fatal("CScreen::CreateBuffer");
    }
    Fill(CColor(0, 0, 0, 0));
}

void CScreen::Clear(CColor c) {
    if (pixels == nullptr) {
        sdl.SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        sdl.RenderClear(renderer);
        return;
    }
    Fill(c);
}

// Copies the four bytes of c into each element as one word: the compiler turns this loop into wide
// vector stores, where it stores the struct one element at a time (about four times slower). The
// count and the array are read once: a byte copy into the array could otherwise change them,
// for all the compiler knows.
void CScreen::Fill(CColor c) {
    Uint32 word = 0;
    std::memcpy(&word, &c, sizeof word);
    CColor* const array = pixels;
    const int count = width * height;
    for (int i = 0; i < count; ++i) std::memcpy(static_cast<void*>(&array[i]), &word, sizeof word);
}

void CScreen::Present() {
    if (pixels != nullptr) {
        sdl.UpdateTexture(texture, nullptr, pixels, width * static_cast<int>(sizeof(CColor)));
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    }
    sdl.RenderPresent(renderer);
}

void CScreen::Close() {
    if (pixels != nullptr) {
        std::free(pixels);
        sdl.DestroyTexture(texture);
    }
    sdl.DestroyRenderer(renderer);
    sdl.DestroyWindow(window);
    sdl.Quit();
}
