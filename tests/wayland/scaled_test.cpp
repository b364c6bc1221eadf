// SPDX-License-Identifier: Zlib
// On a desktop scaled by a fraction: the real program on sway's 2048 x 1536 output at 1.5x and
// 1.25x, natively on Wayland and with both displays set, and with sway's nearest filter; the
// window's size in the desktop's units and in screen pixels, and how its frame shows, read back at
// the output's own pixels. At 2x sway's rows of the scenarios every desktop shares show it
// (SwayRows).

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scaled_frame.h"
#include "tests/support/sdl_in_use.h"
#include "tests/support/text.h"
#include "tests/wayland/on_sway.h"

namespace {

// A scaled desktop, how the program is started on it, and how its frame must show there. The last
// two follow what the SDL in use does with a window that does not ask for high density: leave it
// to the desktop to scale (SDL 2; any SDL on X11), or make it one to one with the screen's pixels
// (SDL 3 on Wayland with SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY on, as sdl2-compat sets it: OneToOne).
struct ScaledRow {
    const char* name;
    double scale;
    const char* scaleFilter;       // sway's filter for the output, "" for its own choice
    bool bothDisplays;             // WAYLAND_DISPLAY and DISPLAY set, no driver named
    std::vector<std::string> env;  // what the user sets, after SDL_VIDEODRIVER=wayland if not both
    Shown desktopScaled;
    Shown oneToOne;
};

void PrintTo(const ScaledRow& row, std::ostream* out) { *out << row.name; }

const ScaledRow kRows[] = {
    // What a user sees. sway's own filter is linear at a fraction.
    {"1_5x", 1.5, "", false, {}, Shown::kBlurred, Shown::kSharp},
    {"1_25x", 1.25, "", false, {}, Shown::kBlurred, Shown::kSharp},
    {"1_5x_BothDisplays", 1.5, "", true, {}, Shown::kBlurred, Shown::kSharp},
    // What a user can set: sway's nearest filter for a sharp frame at a fraction.
    {"1_5x_NearestFilter", 1.5, "nearest", false, {}, Shown::kSharp, Shown::kSharp},
    {"1_5x_BothDisplays_NearestFilter", 1.5, "nearest", true, {}, Shown::kSharp, Shown::kSharp},
};

class ScaledOutput : public OnSway, public testing::WithParamInterface<ScaledRow> {
protected:
    bool WithXwayland() const override { return GetParam().bothDisplays; }
    SwayOutput Output() const override {
        return {2048, 1536, GetParam().scale, GetParam().scaleFilter};
    }
};

TEST_P(ScaledOutput, ShowsTheWindowAsThisSdlScalesIt) {
    const ScaledRow& row = GetParam();
    // SDL 3 makes a window one to one only with the compositor's viewports and outputs in the
    // desktop's units, and at a fraction only with its fractional scale; sway offers all three.
    for (const char* needed :
         {"wp_viewporter", "zxdg_output_manager_v1", "wp_fractional_scale_manager_v1"}) {
        ASSERT_TRUE(sway->Offers(needed)) << "the compositor does not offer " << needed;
    }
    std::vector<std::string> env;
    if (!row.bothDisplays) env.emplace_back("SDL_VIDEODRIVER=wayland");
    env.insert(env.end(), row.env.begin(), row.env.end());
    const SdlProbe probe = ProbeSdl(ProgramEnv(env));
    ASSERT_EQ(probe.step, "") << probe.text;
    if (!row.bothDisplays) {
        ASSERT_EQ(probe.videoDriver, "wayland");
    }
    const bool oneToOne = OneToOne(probe);
    const Shown expected = oneToOne ? row.oneToOne : row.desktopScaled;
    const int unitsWide = oneToOne ? static_cast<int>(std::lround(640 / row.scale)) : 640;
    const int unitsHigh = oneToOne ? static_cast<int>(std::lround(480 / row.scale)) : 480;

    const auto program = Launch(env);
    // A wrong drawing that stays fails after kSettledSeconds where the scale is whole (Drawn);
    // at a fractional one the wait goes on to its end.
    FrameExpected wanted;
    wanted.unitsWidth = unitsWide;
    wanted.unitsHeight = unitsHigh;
    wanted.allowance = kSwayBlendsEdges;
    wanted.shows = [&](const FrameOnScreen& frame) { return frame.shown == expected; };
    wanted.wanted = Name(expected);
    const SeenFrame seen = WaitForFrame(*program, wanted);
    if (!seen.window.found) return;
    const Toplevel window = FindToplevel(*sway);
    const FrameOnScreen& frame = seen.frame;
    // The window's size counted black along a row and a column, on a picture that takes in the
    // desktop beyond it, where sway draws its magenta background.
    const Rect& c = seen.window.content;
    const FrameOnScreen counted =
        LookAtFrame(sway->Capture({c.x, c.y, c.width + 2, c.height + 2}),
                    window.width * row.scale / kFrameWidth,
                    window.height * row.scale / kFrameHeight, kSwayBlendsEdges);
    std::ostringstream measured;
    measured << "the window " << Size(window.width, window.height) << " in the desktop's units; "
             << Describe(frame);
    const double screenWide = window.width * row.scale;
    const double screenHigh = window.height * row.scale;
    if (frame.shown != Shown::kExact && screenWide == probe.drawWidth &&
        screenHigh == probe.drawHeight) {
        measured << "; sway shows SDL's " << Size(probe.drawWidth, probe.drawHeight)
                 << " pixels at their own size, " << 640 * 480 - frame.exactBlocks
                 << " of them not exactly";
    } else if (frame.shown != Shown::kExact) {
        measured << "; " << (frame.shown == Shown::kBlurred ? "blurred by sway, which" : "sway")
                 << " resamples SDL's " << Size(probe.drawWidth, probe.drawHeight) << " pixels to "
                 << screenWide << " x " << screenHigh;
    }
    std::cout << "[ measured ] " << measured.str() << std::endl;
    RecordProperty("window in the desktop's units", Size(window.width, window.height));
    RecordProperty("window in screen pixels", Size(counted.width, counted.height));
    RecordProperty("frame", Describe(frame));

    EXPECT_EQ(Size(window.width, window.height), Size(unitsWide, unitsHigh))
        << "expected for " << TheSdl().description;
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.shell, probe.videoDriver == "x11" ? "xwayland" : "xdg_shell");
    // Counted black, the window may come a screen pixel short where its edge blends with the
    // desktop.
    const auto covered = [](double size) { return static_cast<int>(std::ceil(size)); };
    EXPECT_GE(counted.width, covered(unitsWide * row.scale) - 1) << "screen pixels across";
    EXPECT_LE(counted.width, covered(unitsWide * row.scale)) << "screen pixels across";
    EXPECT_GE(counted.height, covered(unitsHigh * row.scale) - 1) << "screen pixels down";
    EXPECT_LE(counted.height, covered(unitsHigh * row.scale)) << "screen pixels down";
    EXPECT_STREQ(Name(frame.shown), Name(expected)) << Describe(frame);
    EndAndExpectCleanExit(*program, seen.window, End::kUserClose, std::string(row.name));
}

INSTANTIATE_TEST_SUITE_P(Rows, ScaledOutput, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<ScaledRow>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
