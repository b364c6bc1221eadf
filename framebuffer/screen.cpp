// SPDX-License-Identifier: Zlib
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

// The C allocator hands the array over already zeroed: an array this large is a fresh mapping from
// the kernel, which is zero, so nothing passes over it a second time. A failed allocation is
// reported like any other fatal failure. An empty screen still gets an array of one pixel, since
// calloc may answer a request for nothing with null, which would leave the screen unbuffered.
void CScreen::CreateBuffer() {
    texture = sdl.CreateTexture(renderer, kColorFormat, SDL_TEXTUREACCESS_STATIC, width, height);
    const std::size_t count = static_cast<std::size_t>(std::max(width * height, 1));
    pixels = static_cast<CColor*>(std::calloc(count, sizeof(CColor)));
    if (pixels == nullptr) {
        sdl.OutOfMemory();
        sdl.Fatal("CScreen::CreateBuffer");
    }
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
