// SPDX-License-Identifier: Zlib
#pragma once

#include <SDL.h>

// One pixel: four bytes in the memory order blue, green, red, alpha. SDL names this byte layout
// SDL_PIXELFORMAT_BGRA32 on every machine; on a little-endian one it is the 32-bit word 0xAARRGGBB
// (SDL_PIXELFORMAT_ARGB8888). Alpha 255 is opaque, 0 fully transparent.
class CColor {
public:
    // Opaque black.
    CColor() : b(0), g(0), r(0), a(255) {}
    // The arguments come in the order red, green, blue, alpha, not in memory order.
    CColor(Uint8 red, Uint8 green, Uint8 blue, Uint8 alpha) : b(blue), g(green), r(red), a(alpha) {}

    Uint8 b;
    Uint8 g;
    Uint8 r;
    Uint8 a;
};

// The texture format that reads a CColor array as it lies in memory.
constexpr Uint32 kColorFormat = SDL_PIXELFORMAT_BGRA32;

static_assert(sizeof(CColor) == 4, "a CColor must be exactly one 32-bit pixel");
