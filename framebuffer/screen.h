// SPDX-License-Identifier: Zlib
#pragma once

#include "facade/sdl.h"
#include "framebuffer/color.h"

// One window with a renderer and, once CreateBuffer has run, a texture of the window's size and an
// array of pixels in main memory that Present shows. Without a buffer, Clear and Present work on
// the renderer directly. Call Open once, then CreateBuffer at most once, then any drawing and
// presenting, and Close last; nothing after Close. SDL failures end the program inside the facade.
class CScreen {
public:
    CScreen() = default;

    // Starts SDL's video, opens a shown window of w x h pixels, placed where the system chooses,
    // and an accelerated renderer for it.
    void Open(const char* title, int w, int h);
    // Creates the texture and the pixel array, every pixel transparent black (all bytes zero).
    void CreateBuffer();
    // Buffered: assigns c to every pixel of the array, with no SDL call. Direct: clears the
    // rendering target in c.
    void Clear(CColor c);
    // Buffered: uploads the whole array to the texture and copies it over the whole window. In
    // every case the frame is then shown.
    void Present();
    // The array index of pixel (x, y). The array is row-major without gaps: x counts columns from
    // the left, y rows from the top, and pixel (x, y) is element x + y * width.
    [[nodiscard]] int Index(int x, int y) const;
    // The two pixel accessors need a buffer and 0 <= x < width, 0 <= y < height; neither checks.
    void SetPixel(int x, int y, CColor c);
    [[nodiscard]] CColor GetPixel(int x, int y) const;
    // Frees the array and destroys the texture (if there is a buffer), the renderer and the window,
    // then shuts SDL down as a whole.
    void Close();

private:
    // Assigns c to every element of the array.
    void Fill(CColor c);

    int width = 0;
    int height = 0;
    // Owned by the screen from their creation to Close.
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // Null until CreateBuffer; texture and pixels exist together.
    CColor* pixels = nullptr;
};

extern CScreen screen;

// Defined here, so that drawing pixel by pixel compiles to plain array writes.
inline int CScreen::Index(int x, int y) const { return x + y * width; }

inline void CScreen::SetPixel(int x, int y, CColor c) { pixels[Index(x, y)] = c; }

inline CColor CScreen::GetPixel(int x, int y) const { return pixels[Index(x, y)]; }
