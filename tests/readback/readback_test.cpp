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
#include "tests/support/scaled_frame.h"

namespace {

// The window the screen opened: the only one there is.
SDL_Renderer* TheRenderer() {
    for (Uint32 id = 1; id < 16; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetRenderer(window);
    }
    return nullptr;
}

// The pixel drawn beside the frame, in four distinct channels.
constexpr int kMarkX = 100;
constexpr int kMarkY = 200;
constexpr Uint32 kMark = 0xFF112233;

TEST(Readback, TheFrameComesOutOfSdlInTheColoursItWasDrawnIn) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_RENDER_DRIVER", "software", 1);
    CScreen s;
    s.Open("readback", 640, 480);
    s.CreateBuffer();
    s.Clear(CColor(0, 0, 0, 255));
    for (int x = 0; x <= kFrameLineLastX; ++x) {
        s.SetPixel(x, x / kFrameLineRun, CColor(255, 255, 255, 255));
    }
    s.SetPixel(kMarkX, kMarkY, CColor(0x11, 0x22, 0x33, 0xFF));
    s.Present();

    SDL_Renderer* renderer = TheRenderer();
    ASSERT_NE(renderer, nullptr);
    std::vector<Uint32> words(kFrameWidth * kFrameHeight);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, words.data(),
                                   kFrameWidth * 4),
              0)
        << SDL_GetError();
    s.Close();
    const std::size_t mark = static_cast<std::size_t>(kMarkX + kFrameWidth * kMarkY);
    EXPECT_EQ(words[mark], kMark) << std::hex << "the pixel drawn in four channels came out "
                                  << words[mark];
    words[mark] = 0xFF000000u | FramePixel(kMarkX, kMarkY);
    Picture picture;
    picture.width = kFrameWidth;
    picture.height = kFrameHeight;
    int translucent = 0;
    for (const Uint32 word : words) {
        picture.pixels.push_back(word & 0xFFFFFFu);
        translucent += word >> 24 != 0xFFu ? 1 : 0;
    }
    const FrameOnScreen frame = LookAtFrame(picture, 1, 1);
    EXPECT_STREQ(Name(frame.shown), "exact") << Describe(frame);
    EXPECT_EQ(translucent, 0) << "pixels read back not opaque";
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
