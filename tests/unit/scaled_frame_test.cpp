// SPDX-License-Identifier: Zlib
// How every room compares a picture with the demo's frame (tests/support/scaled_frame.h), on small
// pictures made here: a frame scaled by whole squares, by a nearest or a linear filter, with what a
// desktop may do to it (its first rows dimmed, its last column and row blended with the desktop),
// and with the faults that the rows must not take for a frame shown right.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/scaled_frame.h"

namespace {

enum class Filter { kNearest, kLinear };

// What goes wrong in a case, in the frame drawn or on its way to the screen, or what the desktop
// does to it there: the last line pixel not drawn, its square lit to 65 of 255 by its neighbours'
// blur as sway's filter lit it at 1.25x (where this one, truncating, gives 63); the line's screen
// pixels in the first screen row greyed (to 0xC0, or to just under half of white), tinted, or
// greyed in the second row; a black pixel of the first row greyed; the window's last screen column
// half magenta, as a compositor blends it with the desktop; every pixel of the window lit, as
// GNOME's shell showed the content before the program's first frame; nothing drawn, black all over.
enum class Fault {
    kNone,
    kLastPixelLost,
    kLastPixelLostLitByItsNeighbours,
    kLineOneRowDown,
    kLineOnePixelRight,
    kStrayPixel,
    kScreenPixelDark,
    kFirstRowGreyed,
    kFirstRowUnderHalf,
    kFirstRowTinted,
    kSecondRowGreyed,
    kFirstRowBlackGreyed,
    kEdgeBlended,
    kAllLit,
    kNothingDrawn
};

double FrameValue(int x, int y, Fault fault) {
    if (x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight) return 0;
    const bool lastLost =
        fault == Fault::kLastPixelLost || fault == Fault::kLastPixelLostLitByItsNeighbours;
    if (lastLost && x == 30) return 0;
    if (fault == Fault::kNothingDrawn) return 0;
    if (fault == Fault::kStrayPixel && x == 400 && y == 300) return 255;
    if (fault == Fault::kLineOneRowDown) return FramePixel(x, y - 1) != 0 ? 255 : 0;
    if (fault == Fault::kLineOnePixelRight) return FramePixel(x - 1, y) != 0 ? 255 : 0;
    return FramePixel(x, y) != 0 ? 255 : 0;
}

// What the desktop does to the window's screen pixels width x height in a case.
void OnTheScreen(Fault fault, int width, int height, Picture* picture) {
    const auto pixel = [&](int x, int y) -> uint32_t& {
        return picture->pixels[static_cast<size_t>(y) * static_cast<size_t>(picture->width) +
                               static_cast<size_t>(x)];
    };
    const int row = fault == Fault::kSecondRowGreyed ? 1 : 0;
    const uint32_t grey = fault == Fault::kFirstRowUnderHalf ? 0x7F7F7Fu
                          : fault == Fault::kFirstRowTinted  ? 0xC0C0FFu
                                                             : 0xC0C0C0u;
    switch (fault) {
        case Fault::kFirstRowGreyed:
        case Fault::kFirstRowUnderHalf:
        case Fault::kFirstRowTinted:
        case Fault::kSecondRowGreyed:
            for (int x = 0; x < width; ++x) {
                if (pixel(x, row) == 0xFFFFFFu) pixel(x, row) = grey;
            }
            break;
        case Fault::kFirstRowBlackGreyed:
            pixel(200, 0) = grey;
            break;
        case Fault::kLastPixelLostLitByItsNeighbours:
            pixel(37, 12) = 0x414141u;
            break;
        case Fault::kEdgeBlended:
            for (int y = 0; y < height; ++y) pixel(width - 1, y) = 0x800080u;
            break;
        case Fault::kAllLit:
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) pixel(x, y) = 0xFFFFFFu;
            }
            break;
        default:
            break;
    }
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
    OnTheScreen(fault, width, height, &picture);
    return picture;
}

constexpr Allowance kNothing{};
constexpr Allowance kFirstRowDimmed{1, false};
constexpr Allowance kEdgesBlended{0, true};

struct LookCase {
    const char* name;
    double scaleX;
    double scaleY;
    Filter filter;
    Fault fault;
    Allowance allowance;
    Shown shown;
    int block;  // for kExact
    int lost;
    int dimmed;
    int reach;
};

void PrintTo(const LookCase& look, std::ostream* out) { *out << look.name; }

const LookCase kCases[] = {
    {"OneToOne", 1, 1, Filter::kNearest, Fault::kNone, kNothing, Shown::kExact, 1, 0, 0, 0},
    {"WholeSquaresAt2x", 2, 2, Filter::kNearest, Fault::kNone, kNothing, Shown::kExact, 2, 0, 0, 0},
    // One screen pixel of a line pixel's square dark: not exact, though nothing is lost.
    {"OneScreenPixelDarkAt2x", 2, 2, Filter::kNearest, Fault::kScreenPixelDark, kNothing,
     Shown::kSharp, 0, 0, 0, 0},
    {"NearestAt1_5x", 1.5, 1.5, Filter::kNearest, Fault::kNone, kNothing, Shown::kSharp, 0, 0, 0,
     0},
    // As GNOME's shell shows a 1x window at 2x: the line spread by one screen pixel around it.
    {"LinearAt2x", 2, 2, Filter::kLinear, Fault::kNone, kNothing, Shown::kBlurred, 0, 0, 0, 1},
    {"LinearAt1_5x", 1.5, 1.5, Filter::kLinear, Fault::kNone, kNothing, Shown::kBlurred, 0, 0, 0,
     1},
    // Some frame pixels split evenly over two screen pixels at half brightness: soft, not lost.
    {"LinearAt1_25x", 1.25, 1.25, Filter::kLinear, Fault::kNone, kNothing, Shown::kBlurred, 0, 0, 0,
     1},
    // 640 frame columns over 640.5 screen columns: the line, near the left edge, barely moves.
    {"LinearOverHalfAColumnMore", 640.5 / 640, 1, Filter::kLinear, Fault::kNone, kNothing,
     Shown::kSharp, 0, 0, 0, 0},
    {"LastPixelLostAt1_5x", 1.5, 1.5, Filter::kLinear, Fault::kLastPixelLost, kNothing,
     Shown::kBroken, 0, 1, 0, 1},
    // The last pixel's square at 1.25x, (37, 12) to (38, 13), lit by its neighbours' blur.
    {"LastPixelLostAt1_25x", 1.25, 1.25, Filter::kLinear, Fault::kLastPixelLostLitByItsNeighbours,
     kNothing, Shown::kBroken, 0, 1, 0, 1},
    {"LineOneRowDownAt2x", 2, 2, Filter::kNearest, Fault::kLineOneRowDown, kNothing, Shown::kBroken,
     0, 31, 0, 2},
    // Two of each three line pixels still lie where a line pixel belongs, and none lies far off.
    {"LineOnePixelRightAt2x", 2, 2, Filter::kNearest, Fault::kLineOnePixelRight, kNothing,
     Shown::kBroken, 0, 11, 0, 2},
    {"StrayPixelAt1_5x", 1.5, 1.5, Filter::kLinear, Fault::kStrayPixel, kNothing, Shown::kBroken, 0,
     0, 0, 555},
    // Under a title bar's lower edge: the line's first three pixels grey in the first screen row.
    {"FirstRowDimmed", 1, 1, Filter::kNearest, Fault::kFirstRowGreyed, kFirstRowDimmed,
     Shown::kExact, 1, 0, 3, 0},
    {"FirstRowDimmedAt2x", 2, 2, Filter::kNearest, Fault::kFirstRowGreyed, kFirstRowDimmed,
     Shown::kExact, 2, 0, 3, 0},
    {"FirstRowGreyedWithNoAllowance", 1, 1, Filter::kNearest, Fault::kFirstRowGreyed, kNothing,
     Shown::kBlurred, 0, 0, 0, 0},
    {"FirstRowUnderHalfOfWhite", 1, 1, Filter::kNearest, Fault::kFirstRowUnderHalf, kFirstRowDimmed,
     Shown::kBlurred, 0, 0, 0, 0},
    {"FirstRowTinted", 1, 1, Filter::kNearest, Fault::kFirstRowTinted, kFirstRowDimmed,
     Shown::kBlurred, 0, 0, 0, 0},
    {"SecondRowGreyed", 1, 1, Filter::kNearest, Fault::kSecondRowGreyed, kFirstRowDimmed,
     Shown::kBlurred, 0, 0, 0, 0},
    // Only the line may be dimmed: a black pixel grey there is lit away from the line.
    {"FirstRowBlackPixelGreyed", 1, 1, Filter::kNearest, Fault::kFirstRowBlackGreyed,
     kFirstRowDimmed, Shown::kBroken, 0, 0, 0, 170},
    // The window's last column blended with the desktop: every pixel but those exact.
    {"EdgeBlended", 1, 1, Filter::kNearest, Fault::kEdgeBlended, kEdgesBlended, Shown::kSharp, 0, 0,
     0, 0},
    {"EdgeBlendedWithNoAllowance", 1, 1, Filter::kNearest, Fault::kEdgeBlended, kNothing,
     Shown::kBroken, 0, 0, 0, 609},
};

class ScaledFrameLook : public testing::TestWithParam<LookCase> {};

TEST_P(ScaledFrameLook, TellsHowTheFrameShows) {
    const LookCase& look = GetParam();
    const Picture picture = Render(look.scaleX, look.scaleY, look.filter, look.fault);
    const FrameOnScreen frame = LookAtFrame(picture, look.scaleX, look.scaleY, look.allowance);
    EXPECT_EQ(frame.error, "");
    EXPECT_STREQ(Name(frame.shown), Name(look.shown)) << Describe(frame);
    EXPECT_EQ(frame.block, look.block) << Describe(frame);
    EXPECT_EQ(frame.lost, look.lost) << Describe(frame);
    EXPECT_EQ(frame.dimmed, look.dimmed) << Describe(frame);
    EXPECT_EQ(frame.reach, look.reach) << Describe(frame);
    // Counted black from the left, the window ends where its edge is blended.
    const int blended = look.fault == Fault::kEdgeBlended ? 1 : 0;
    EXPECT_EQ(frame.width, static_cast<int>(std::ceil(kFrameWidth * look.scaleX)) - blended);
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

// A window lit all over, as GNOME's shell showed the content before the program's first frame: its
// farthest pixel, (1279, 959) at 2x, lies 1218 across from the last line pixel's square, (60, 20)
// to (61, 21); every line pixel is white, and no black run is counted.
TEST(ScaledFrameFit, MeasuresAWindowLitAllOver) {
    const FrameOnScreen frame = LookAtFrame(Render(2, 2, Filter::kNearest, Fault::kAllLit), 2, 2);
    EXPECT_STREQ(Name(frame.shown), "broken") << Describe(frame);
    EXPECT_EQ(frame.reach, 1218);
    EXPECT_EQ(frame.stray, 255);
    EXPECT_EQ(frame.lost, 0);
    EXPECT_EQ(frame.width, 0);
}

// Whether a look shows a drawing of the program's, right or wrong, which a window test stops
// waiting for once it stays the same: not a window still black, nor one lit all over.
struct DrawnCase {
    const char* name;
    double scale;
    Fault fault;
    bool drawn;
};

void PrintTo(const DrawnCase& c, std::ostream* out) { *out << c.name; }

class ScaledFrameDrawn : public testing::TestWithParam<DrawnCase> {};

TEST_P(ScaledFrameDrawn, TellsADrawingFromAWindowNotDrawnYet) {
    const DrawnCase& c = GetParam();
    const FrameOnScreen frame =
        LookAtFrame(Render(c.scale, c.scale, Filter::kNearest, c.fault), c.scale, c.scale);
    EXPECT_EQ(Drawn(frame), c.drawn) << Describe(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledFrameDrawn,
    testing::Values(DrawnCase{"TheFrame", 1, Fault::kNone, true},
                    DrawnCase{"LineOneRowDownAt2x", 2, Fault::kLineOneRowDown, true},
                    DrawnCase{"LastPixelLost", 1, Fault::kLastPixelLost, true},
                    DrawnCase{"StrayPixel", 1, Fault::kStrayPixel, true},
                    DrawnCase{"BlackAllOver", 1, Fault::kNothingDrawn, false},
                    DrawnCase{"LitAllOverAt2x", 2, Fault::kAllLit, false}),
    [](const testing::TestParamInfo<DrawnCase>& param) { return std::string(param.param.name); });

// Where no picture could be read, the look says why the reader said.
TEST(ScaledFrameFit, SaysWhyThereIsNoPicture) {
    Picture none;
    none.error = "no screenshot";
    const FrameOnScreen frame = LookAtFrame(none, 1, 1);
    EXPECT_EQ(frame.error, "no screenshot");
    EXPECT_STREQ(Name(frame.shown), "broken");
}

// At a whole scale the look names the first screen pixels unlike the frame's, in the frame's order.
TEST(ScaledFrameFit, NamesTheFirstScreenPixelsUnlikeTheFrame) {
    const FrameOnScreen dark =
        LookAtFrame(Render(2, 2, Filter::kNearest, Fault::kScreenPixelDark), 2, 2);
    EXPECT_EQ(dark.wrong, " (1, 0)=0");
    const FrameOnScreen down =
        LookAtFrame(Render(1, 1, Filter::kNearest, Fault::kLineOneRowDown), 1, 1);
    EXPECT_EQ(down.wrong, " (0, 0)=0 (1, 0)=0 (2, 0)=0 (0, 1)=ffffff (1, 1)=ffffff");
}

}  // namespace
