// SPDX-License-Identifier: Zlib
// CColor's byte order, and CScreen on the SDL stand-in: the SDL calls of each operation in each
// state, the row-major array, and a failed allocation of it.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "framebuffer/screen.h"
#include "tests/support/child.h"
#include "tests/support/text.h"
#include "tests/unit/fake_sdl.h"

#ifdef _WIN32
// A job object's limit on this process's committed memory (tests/unit/memory_limit_windows.cpp).
bool LimitCommittedMemory(std::size_t bytes);
#endif

namespace {

using Calls = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

// SDL's format for the bytes blue, green, red, alpha in this order, whatever the CPU's byte order.
const std::string kFormat = std::to_string(SDL_PIXELFORMAT_BGRA32);

// Four distinct channels, so that any swap of bytes shows.
const CColor kColor(0x11, 0x22, 0x33, 0x44);
const CColor kOther(0xA1, 0xB2, 0xC3, 0xD4);

std::array<unsigned char, 4> MemoryOf(CColor c) {
    std::array<unsigned char, 4> bytes{};
    std::memcpy(bytes.data(), &c, sizeof c);
    return bytes;
}

// The bytes of an array of n pixels of fill, with the pixel at index set to c.
Bytes Array(int n, CColor fill, int index = -1, CColor c = CColor()) {
    Bytes bytes(4 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::memcpy(&bytes[4 * static_cast<std::size_t>(i)], i == index ? &c : &fill,
                    sizeof(CColor));
    }
    return bytes;
}

// The array as it lies in memory, read through what Present hands to SDL.
Bytes Uploaded(CScreen& s) {
    s.Present();
    return fake::Uploaded();
}

// A 4 x 3 screen, not square, so that a swapped row and column index shows.
class Screen : public testing::Test {
protected:
    void SetUp() override {
        fake::Reset();
        s.Open("title", 4, 3);
    }
    void TearDown() override {
        if (!closed) s.Close();
    }
    void Buffer() {
        s.CreateBuffer();
        fake::Reset();
    }
    void Close() {
        s.Close();
        closed = true;
    }
    CScreen s;
    bool closed = false;
};

TEST(Color, LiesBlueGreenRedAlphaInMemoryWhatTheTextureFormatReads) {
    EXPECT_EQ(MemoryOf(kColor), (std::array<unsigned char, 4>{0x33, 0x22, 0x11, 0x44}));
    EXPECT_EQ(MemoryOf(CColor()), (std::array<unsigned char, 4>{0, 0, 0, 255}));
    Uint32 word = 0;
    std::memcpy(&word, &kColor, sizeof word);
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        EXPECT_EQ(word, 0x44112233u);          // 0xAARRGGBB
        EXPECT_EQ(kColorFormat, 0x16362004u);  // the value of SDL_PIXELFORMAT_ARGB8888
    } else {
        EXPECT_EQ(word, 0x33221144u);
        EXPECT_EQ(kColorFormat, Uint32{SDL_PIXELFORMAT_BGRA8888});
    }
}

TEST_F(Screen, OpenStartsVideoThenOpensAShownWindowAndAnAcceleratedRenderer) {
    fake::Reset();
    CScreen fresh;
    fresh.Open("title", 4, 3);
    // 32: the video subsystem; 536805376: position undefined; 4: shown; -1, 2: first accelerated.
    EXPECT_EQ(fake::Calls(),
              (Calls{"SDL_Init(32)", "SDL_CreateWindow(\"title\", 536805376, 536805376, 4, 3, 4)",
                     "SDL_CreateRenderer(window, -1, 2)"}));
}

TEST_F(Screen, CreateBufferMakesAStaticTextureOfTheScreenAndAnAllZeroArray) {
    fake::Reset();
    s.CreateBuffer();
    EXPECT_EQ(fake::Calls(), (Calls{"SDL_CreateTexture(renderer, " + kFormat + ", 0, 4, 3)"}));
    EXPECT_EQ(Uploaded(s), Bytes(4 * 3 * 4, 0));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(MemoryOf(s.GetPixel(x, y)), MemoryOf(CColor(0, 0, 0, 0)));
    }
}

TEST_F(Screen, BufferedClearFillsTheArrayWithoutCallingSdl) {
    Buffer();
    s.Clear(kColor);
    EXPECT_EQ(fake::Calls(), Calls{});
    EXPECT_EQ(Uploaded(s), Array(12, kColor));
}

TEST_F(Screen, DirectClearSetsTheDrawColourRedGreenBlueAlphaAndClears) {
    fake::Reset();
    s.Clear(kColor);
    EXPECT_EQ(fake::Calls(), (Calls{"SDL_SetRenderDrawColor(renderer, 17, 34, 51, 68)",
                                    "SDL_RenderClear(renderer)"}));
}

TEST_F(Screen, DirectPresentOnlyShowsTheFrame) {
    fake::Reset();
    s.Present();
    EXPECT_EQ(fake::Calls(), (Calls{"SDL_RenderPresent(renderer)"}));
}

TEST_F(Screen, BufferedPresentUploadsTheWholeArrayCopiesItOverTheWindowAndShows) {
    Buffer();
    s.Clear(kOther);
    s.SetPixel(3, 2, kColor);
    fake::Reset();

    s.Present();

    EXPECT_EQ(fake::Calls(), (Calls{"SDL_UpdateTexture(texture, null, ptr, 16)",
                                    "SDL_RenderCopy(renderer, texture, null, null)",
                                    "SDL_RenderPresent(renderer)"}));
    EXPECT_EQ(fake::Uploaded(), Array(12, kOther, 11, kColor));
}

TEST_F(Screen, SetPixelWritesOneRowMajorElementThatGetPixelReads) {
    Buffer();
    s.SetPixel(1, 2, kColor);
    EXPECT_EQ(MemoryOf(s.GetPixel(1, 2)), MemoryOf(kColor));
    EXPECT_EQ(Uploaded(s), Array(12, CColor(0, 0, 0, 0), 1 + 2 * 4, kColor));
}

TEST_F(Screen, ClearOnAnEmptyBufferWritesNothing) {
    fake::Reset();
    CScreen empty;
    empty.Open("title", 0, 3);
    empty.CreateBuffer();
    fake::Reset();
    empty.Clear(kColor);  // any write would be out of bounds of the empty array
    EXPECT_EQ(fake::Calls(), Calls{});
    empty.Close();
}

TEST_F(Screen, CloseWithABufferReleasesTextureRendererWindowThenSdl) {
    Buffer();
    Close();
    EXPECT_EQ(fake::Calls(), (Calls{"SDL_DestroyTexture(texture)", "SDL_DestroyRenderer(renderer)",
                                    "SDL_DestroyWindow(window)", "SDL_Quit()"}));
}

TEST_F(Screen, CloseWithoutABufferTouchesNoTexture) {
    fake::Reset();
    Close();
    EXPECT_EQ(fake::Calls(),
              (Calls{"SDL_DestroyRenderer(renderer)", "SDL_DestroyWindow(window)", "SDL_Quit()"}));
}

#ifndef _WIN32
// The process's mapped size now, from /proc.
rlim_t AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        if (key == "VmSize:") {
            rlim_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}
#endif

constexpr int kLimitNotEnforced = 77;

TEST_F(Screen, AFailedArrayAllocationIsReportedLikeAnSdlFailure) {
    fake::Reset();
    const ChildResult child = RunChild([](const std::string& trace) {
        fake::TraceTo(trace);
#ifdef _WIN32
        if (!LimitCommittedMemory(std::size_t{256} << 20)) return;
#else
        const rlim_t limit = AddressSpaceInUse() + (rlim_t{256} << 20);
        const rlimit lowered{limit, limit};
        if (setrlimit(RLIMIT_AS, &lowered) != 0) return;
#endif
        // User-mode emulators keep the limit from the guest, since it would bind the emulator, and
        // Wine does not apply a job object's memory limit. The probe is called through a volatile
        // pointer: a compiler may drop a malloc whose result is only compared with null (GCC 16
        // does at -O2), but not a call to a function it cannot know.
        void* (*volatile allocate)(std::size_t) = std::malloc;
        if (allocate(std::size_t{1} << 30) != nullptr) _exit(kLimitNotEnforced);
        CScreen big;
        big.Open("title", 32768, 32768);  // an array of 4 GiB
        big.CreateBuffer();
    });

#ifdef _WIN32
    if (child.status == kLimitNotEnforced) {
        GTEST_SKIP() << "the job object's limit on committed memory is not enforced here (Wine "
                        "does not apply it), so no allocation of the array can be made to fail";
    }
#else
    if (child.status == kLimitNotEnforced)
        GTEST_SKIP() << "the address-space limit is not enforced";
#endif
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out, std::string("Error in CScreen::CreateBuffer : Out of memory") + kLineEnd);
    ASSERT_GE(child.calls.size(), 3u);
    // The texture exists when the array fails; nothing is called after the report, not SDL_Quit.
    EXPECT_EQ(Calls(child.calls.end() - 3, child.calls.end()),
              (Calls{"SDL_CreateTexture(renderer, " + kFormat + ", 0, 32768, 32768)",
                     "SDL_Error(0)", "SDL_GetError()"}));
}

struct IndexCase {
    int width;
    int height;
    int x;
    int y;
    int index;
};

void PrintTo(const IndexCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << " (" << c.x << ", " << c.y << ")";
}

class ScreenIndex : public testing::TestWithParam<IndexCase> {};

TEST_P(ScreenIndex, IsColumnPlusRowTimesWidth) {
    const IndexCase& c = GetParam();
    fake::Reset();
    CScreen s;
    s.Open("title", c.width, c.height);
    EXPECT_EQ(s.Index(c.x, c.y), c.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenIndex,
                         testing::Values(IndexCase{4, 3, 0, 0, 0}, IndexCase{4, 3, 3, 0, 3},
                                         IndexCase{4, 3, 0, 1, 4}, IndexCase{4, 3, 1, 2, 9},
                                         IndexCase{4, 3, 3, 2, 11}, IndexCase{640, 480, 3, 2, 1283},
                                         IndexCase{640, 480, 639, 479, 307199}));

}  // namespace
