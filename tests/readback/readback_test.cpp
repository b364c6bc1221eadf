// SPDX-License-Identifier: Zlib
// The real facade and screen on the real SDL, with no display: SDL's dummy video driver and its
// software renderer, whose pixels SDL itself reads back. This is where a byte-order fault between
// CColor and the texture format shows, on a big-endian CPU as on a little-endian one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "framebuffer/screen.h"
#include "tests/support/child.h"
#include "tests/support/text.h"

namespace {

// The window the screen opened: the only one there is.
SDL_Renderer* TheRenderer() {
    for (Uint32 id = 1; id < 16; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetRenderer(window);
    }
    return nullptr;
}

std::string Hex(Uint32 word) {
    std::ostringstream out;
    out << std::hex << word;
    return out.str();
}

TEST(Readback, TheFrameComesOutOfSdlInTheColoursItWasDrawnIn) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_RENDER_DRIVER", "software", 1);
    CScreen s;
    s.Open("readback", 640, 480);
    s.CreateBuffer();
    s.Clear(CColor(0, 0, 0, 255));
    for (int x = 0; x <= 30; ++x) s.SetPixel(x, x / 3, CColor(255, 255, 255, 255));
    s.SetPixel(100, 200, CColor(0x11, 0x22, 0x33, 0xFF));  // four distinct channels
    s.Present();

    SDL_Renderer* renderer = TheRenderer();
    ASSERT_NE(renderer, nullptr);
    std::vector<Uint32> words(640 * 480);
    ASSERT_EQ(
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, words.data(), 640 * 4), 0)
        << SDL_GetError();
    int wrong = 0;
    std::string first;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            Uint32 expected = (x <= 30 && y == x / 3) ? 0xFFFFFFFF : 0xFF000000;
            if (x == 100 && y == 200) expected = 0xFF112233;
            const Uint32 word = words[static_cast<std::size_t>(x + 640 * y)];
            if (word == expected) continue;
            if (++wrong <= 5)
                first += " (" + std::to_string(x) + ", " + std::to_string(y) + ")=" + Hex(word);
        }
    }
    EXPECT_EQ(wrong, 0) << "first wrong pixels:" << first;
    s.Close();
}

TEST(Readback, AFailedAllocationIsReportedWithSdlsOwnOutOfMemoryText) {
    const ChildResult child = RunChild([](const std::string&) {
        sdl.OutOfMemory();
        sdl.Fatal("CScreen::CreateBuffer");
    });
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out, std::string("Error in CScreen::CreateBuffer : Out of memory") + kLineEnd);
}

}  // namespace
