// The checks that the scaled rows make of a frame read back from the screen, on small pictures made
// here: a frame scaled by whole squares, by a nearest or a linear filter at a fraction, and with
// the faults that the rows must not take for a frame shown right.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/scaled_frame.h"

namespace {

enum class Filter { kNearest, kLinear };

// What goes wrong in a case, in the frame drawn or on its way to the screen.
enum class Fault {
    kNone, kLastPixelLost, kLineOneRowDown, kLineOnePixelRight, kStrayPixel, kScreenPixelDark
};

double FrameValue(int x, int y, Fault fault) {
    if (x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight) return 0;
    if (fault == Fault::kLastPixelLost && x == 30) return 0;
    if (fault == Fault::kStrayPixel && x == 400 && y == 300) return 255;
    if (fault == Fault::kLineOneRowDown) return FramePixel(x, y - 1) != 0 ? 255 : 0;
    if (fault == Fault::kLineOnePixelRight) return FramePixel(x - 1, y) != 0 ? 255 : 0;
    return FramePixel(x, y) != 0 ? 255 : 0;
}

// The frame as a compositor would put it on the screen, over a magenta desktop: each frame pixel
// covers scaleX x scaleY screen pixels, sampled at each screen pixel's centre.
Picture Render(double scaleX, double scaleY, Filter filter, Fault fault) {
    Picture picture;
    const int width = static_cast<int>(std::ceil(kFrameWidth * scaleX));
    const int height = static_cast<int>(std::ceil(kFrameHeight * scaleY));
    picture.width = width + 8;
    picture.height = height + 8;
    picture.pixels.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height),
                          0xFF00FFu);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / scaleX;
            const double v = (y + 0.5) / scaleY;
            double value = 0;
            if (filter == Filter::kNearest) {
                value = FrameValue(static_cast<int>(u), static_cast<int>(v), fault);
            } else {
                const double fu = u - 0.5;
                const double fv = v - 0.5;
                const int x0 = static_cast<int>(std::floor(fu));
                const int y0 = static_cast<int>(std::floor(fv));
                const double ax = fu - x0;
                const double ay = fv - y0;
                value = (1 - ax) * (1 - ay) * FrameValue(x0, y0, fault) +
                        ax * (1 - ay) * FrameValue(x0 + 1, y0, fault) +
                        (1 - ax) * ay * FrameValue(x0, y0 + 1, fault) +
                        ax * ay * FrameValue(x0 + 1, y0 + 1, fault);
            }
            // Truncated, as an 8-bit filter lands: a pixel split in two halves comes out 127.
            const auto grey = static_cast<uint32_t>(value);
            picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                           static_cast<size_t>(x)] = grey * 0x010101u;
        }
    }
    if (fault == Fault::kScreenPixelDark) picture.pixels[1] = 0;
    return picture;
}

struct LookCase {
    const char* name;
    double scaleX;
    double scaleY;
    Filter filter;
    Fault fault;
    Shown shown;
    int block;  // for kExact
    int lost;
};

void PrintTo(const LookCase& look, std::ostream* out) { *out << look.name; }

const LookCase kCases[] = {
    {"OneToOne", 1, 1, Filter::kNearest, Fault::kNone, Shown::kExact, 1, 0},
    {"WholeSquaresAt2x", 2, 2, Filter::kNearest, Fault::kNone, Shown::kExact, 2, 0},
    // One screen pixel of a line pixel's square dark: not exact, though nothing is lost.
    {"OneScreenPixelDarkAt2x", 2, 2, Filter::kNearest, Fault::kScreenPixelDark, Shown::kSharp, 0,
     0},
    {"NearestAt1_5x", 1.5, 1.5, Filter::kNearest, Fault::kNone, Shown::kSharp, 0, 0},
    {"LinearAt1_5x", 1.5, 1.5, Filter::kLinear, Fault::kNone, Shown::kBlurred, 0, 0},
    // Some frame pixels split evenly over two screen pixels at half brightness: soft, not lost.
    {"LinearAt1_25x", 1.25, 1.25, Filter::kLinear, Fault::kNone, Shown::kBlurred, 0, 0},
    // 640 frame columns over 640.5 screen columns: the line, near the left edge, barely moves.
    {"LinearOverHalfAColumnMore", 640.5 / 640, 1, Filter::kLinear, Fault::kNone, Shown::kSharp, 0,
     0},
    {"LastPixelLostAt1_5x", 1.5, 1.5, Filter::kLinear, Fault::kLastPixelLost, Shown::kBroken, 0, 1},
    {"LineOneRowDownAt2x", 2, 2, Filter::kNearest, Fault::kLineOneRowDown, Shown::kBroken, 0, 31},
    // Two of each three line pixels still lie where a line pixel belongs, and none lies far off.
    {"LineOnePixelRightAt2x", 2, 2, Filter::kNearest, Fault::kLineOnePixelRight, Shown::kBroken, 0,
     11},
    {"StrayPixelAt1_5x", 1.5, 1.5, Filter::kLinear, Fault::kStrayPixel, Shown::kBroken, 0, 0},
};

class ScaledFrameLook : public testing::TestWithParam<LookCase> {};

TEST_P(ScaledFrameLook, TellsHowTheFrameShows) {
    const LookCase& look = GetParam();
    const Picture picture = Render(look.scaleX, look.scaleY, look.filter, look.fault);
    const FrameOnScreen frame = LookAtFrame(picture, look.scaleX, look.scaleY);
    EXPECT_EQ(frame.error, "");
    EXPECT_STREQ(Name(frame.shown), Name(look.shown)) << Describe(frame);
    EXPECT_EQ(frame.block, look.block) << Describe(frame);
    EXPECT_EQ(frame.lost, look.lost) << Describe(frame);
    EXPECT_EQ(frame.width, static_cast<int>(std::ceil(kFrameWidth * look.scaleX)));
    EXPECT_EQ(frame.height, static_cast<int>(std::ceil(kFrameHeight * look.scaleY)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaledFrameLook, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LookCase>& param) {
                             return std::string(param.param.name);
                         });

// A window said to be larger than the picture is not looked at, and says why.
TEST(ScaledFrameFit, SaysWhenTheWindowDoesNotFit) {
    const FrameOnScreen frame = LookAtFrame(Render(1, 1, Filter::kNearest, Fault::kNone), 2, 2);
    EXPECT_EQ(frame.error,
              "a window of 1280 x 960 screen pixels does not fit in the picture's 648 x 488");
    EXPECT_STREQ(Name(frame.shown), "broken");
}

}  // namespace
