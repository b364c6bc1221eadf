// SPDX-License-Identifier: Zlib
#pragma once

// The demo's frame and how a picture is compared with it, for every room: a picture read back from
// a window, the screen or a buffer, and what it holds of the frame, exact or within what a desktop
// may do to it, where each of the frame's pixels covers a square, whole or fractional, of screen
// pixels (one pixel each where nothing scales it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/frame.h"  // generated from cmake/window.cmake

// A picture: width x height pixels 0xRRGGBB, row by row from the top; empty, with
// the reason in error, where none could be read.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::string error;

    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The demo's frame, 0xRRGGBB at (x, y), every pixel opaque: white at (x, x / 3) for x = 0 to 30,
// black everywhere else.
constexpr uint32_t FramePixel(int x, int y) {
    return x >= 0 && x <= kFrameLineLastX && y == x / kFrameLineRun ? kFrameLineColour
                                                                    : kFrameBackground;
}

// How the frame shows, from the best to the worst.
enum class Shown {
    kExact,    // each frame pixel is a square of whole screen pixels, all of exactly its colour
    kSharp,    // resampled, yet every window pixel lies within kSharpness of black or of white
    kBlurred,  // resampled into greys: every line pixel is there and in its place, but soft
    kBroken,   // a line pixel is lost, or something is lit away from the line
};

// How far from pure black or white (of 255) a pixel may be in a sharp frame: a softness the eye
// does not see at a pixel's size, while a linear filter's blur between whole pixels exceeds it.
constexpr int kSharpness = 32;

const char* Name(Shown shown);

// What a desktop may do to the window's screen pixels besides scaling them, through no fault of
// the program's: by default nothing.
struct Allowance {
    // The window's first screen rows, which something the desktop draws over them (a title bar's
    // lower edge) may dim: there a line pixel's screen pixels may be grey, down to half of white,
    // and at a whole scale its square still counts exact.
    int dimmedRows = 0;
    // The window's last screen column and row, which a fractional size leaves partly covered and
    // a compositor may blend with the desktop beneath (sway does, at a whole size too), are left
    // out of the measures of a resampled frame.
    bool blendedEdges = false;
};

// What a picture with the program's window at its top-left corner shows of the frame.
struct FrameOnScreen {
    Shown shown = Shown::kBroken;
    int width = 0;        // screen pixels of the window, counted black from its left edge
    int height = 0;       // and from its top edge, along a row and a column away from the line
    int block = 0;        // kExact: the side of each frame pixel's square, 1 when one to one
    int exactBlocks = 0;  // frame pixels shown as exact squares, of 307,200, at a whole scale
    int dimmed = 0;       // line pixels shown exact but for grey screen pixels in the dimmed rows
    int dimmestLine = 0;  // the dimmest line pixel's brightest screen pixel, 0 to 255
    int lost = 0;         // line pixels with no screen pixel at 96 of 255 or more
    int stray = 0;        // the brightest channel of the window away from the line
    int reach = 0;        // screen pixels from the line's squares to the farthest lit pixel
    int softest = 0;      // the largest distance of a window pixel from pure black or white
    std::string wrong;    // at a whole scale, the first few screen pixels unlike the frame's
    std::string error;    // why the window could not be looked at; empty when it could
};

// Looks at the frame where each frame pixel covers scaleX x scaleY screen pixels: the window's size
// in the desktop's units times the output's scale, over 640 x 480. Exact squares are counted over
// the whole window, the other measures over the window less what allowance leaves out.
FrameOnScreen LookAtFrame(const Picture& picture, double scaleX, double scaleY,
                          const Allowance& allowance = {});

std::string Describe(const FrameOnScreen& frame);

// Whether the window shows something the program drew, right or wrong, at a whole scale: three
// quarters of the frame's pixels or more exact (the black is there) and something lit, on the line
// or away from it. A window not drawn yet is black all over, lit all over, or shows what lies
// beneath it.
bool Drawn(const FrameOnScreen& frame);
