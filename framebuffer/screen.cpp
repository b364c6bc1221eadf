#include "framebuffer/screen.h"

#include <algorithm>
#include <new>

CScreen screen;

void CScreen::Open(const char* title, int w, int h) {
    sdl.Init(SDL_INIT_VIDEO);
    width = w;
    height = h;
    window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                              height, SDL_WINDOW_SHOWN);
    renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

// A failed allocation is reported like any other fatal failure instead of escaping as an
// exception, which would abort the process.
void CScreen::CreateBuffer() {
    texture = sdl.CreateTexture(renderer, kColorFormat, SDL_TEXTUREACCESS_STATIC, width, height);
    pixels = new (std::nothrow) CColor[width * height];
    if (pixels == nullptr) {
        sdl.OutOfMemory();
        sdl.Fatal("CScreen::CreateBuffer");
    }
    std::fill_n(pixels, width * height, CColor(0, 0, 0, 0));
}

void CScreen::Clear(CColor c) {
    if (pixels == nullptr) {
        sdl.SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        sdl.RenderClear(renderer);
        return;
    }
    std::fill_n(pixels, width * height, c);
}

void CScreen::Present() {
    if (pixels != nullptr) {
        sdl.UpdateTexture(texture, nullptr, pixels, width * static_cast<int>(sizeof(CColor)));
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    }
    sdl.RenderPresent(renderer);
}

int CScreen::Index(int x, int y) const { return x + y * width; }

void CScreen::SetPixel(int x, int y, CColor c) { pixels[Index(x, y)] = c; }

CColor CScreen::GetPixel(int x, int y) const { return pixels[Index(x, y)]; }

void CScreen::Close() {
    if (pixels != nullptr) {
        delete[] pixels;
        sdl.DestroyTexture(texture);
    }
    sdl.DestroyRenderer(renderer);
    sdl.DestroyWindow(window);
    sdl.Quit();
}
