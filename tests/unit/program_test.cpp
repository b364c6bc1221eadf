// SPDX-License-Identifier: Zlib
// The real main, built on the SDL stand-in, run as a process of its own.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/support/arguments.h"
#include "tests/support/child.h"
#include "tests/support/scaled_frame.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/text.h"

namespace {

using Calls = std::vector<std::string>;

const std::string kTextureFormat = std::to_string(SDL_PIXELFORMAT_BGRA32);
const std::string kSize = std::to_string(kFrameWidth) + ", " + std::to_string(kFrameHeight);

const Calls kShowing{
    "SDL_Init(32)",
    "SDL_CreateWindow(\"" + std::string(kWindowTitle) + "\", 536805376, 536805376, " + kSize +
        ", 4)",
    "SDL_CreateRenderer(window, -1, 2)",
    "SDL_CreateTexture(renderer, " + kTextureFormat + ", 0, " + kSize + ")",
    "SDL_UpdateTexture(texture, null, ptr, " + std::to_string(kFrameWidth * 4) + ")",
    "SDL_RenderCopy(renderer, texture, null, null)",
    "SDL_RenderPresent(renderer)",
};

const Calls kClosing{"SDL_DestroyTexture(texture)", "SDL_DestroyRenderer(renderer)",
                     "SDL_DestroyWindow(window)", "SDL_Quit()"};

std::string FramePath() { return TempDir() + "/frame." + std::to_string(getpid()); }

// The bytes of the frame the last run uploaded, taken out of its file.
std::string TakeUploadedFrame() {
    std::ifstream in(FramePath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    unlink(FramePath().c_str());
    return bytes.str();
}

ChildResult RunDemo(const std::vector<std::string>& args, const std::string& events,
                    const std::string& failing = "") {
    return RunProgram(FAKE_PROGRAM, args,
                      {"FAKE_SDL_EVENTS=" + events, "FAKE_SDL_FRAME=" + FramePath(),
                       "FAKE_SDL_FAIL=" + failing, "FAKE_SDL_ERROR=no such device"});
}

// A frame of bytes blue, green, red, alpha, row by row, as a picture; the pixels that are not
// opaque counted in translucent.
Picture AsPicture(const std::string& frame, int* translucent) {
    Picture picture;
    picture.width = kFrameWidth;
    picture.height = kFrameHeight;
    *translucent = 0;
    const auto byte = [&](std::size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(frame[i]));
    };
    for (std::size_t i = 0; i + 3 < frame.size(); i += 4) {
        picture.pixels.push_back(byte(i + 2) << 16 | byte(i + 1) << 8 | byte(i));
        *translucent += byte(i + 3) != 0xFF ? 1 : 0;
    }
    return picture;
}

TEST(Program, ShowsTheLineOnceThenPollsUntilQuitThenClosesAndExitsZero) {
    const ChildResult run = RunDemo({}, "motion 3 4;key;idle;quit;motion 1 1");
    const std::string frame = TakeUploadedFrame();

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    Calls expected = kShowing;
    expected.insert(expected.end(), 4, "SDL_PollEvent(ptr)");  // the motion behind the quit stays
    expected.insert(expected.end(), kClosing.begin(), kClosing.end());
    EXPECT_EQ(run.calls, expected);

    ASSERT_EQ(frame.size(), 4u * kFrameWidth * kFrameHeight);
    int translucent = 0;
    const FrameOnScreen uploaded = LookAtFrame(AsPicture(frame, &translucent), 1, 1);
    EXPECT_STREQ(Name(uploaded.shown), "exact") << Describe(uploaded);
    EXPECT_EQ(translucent, 0) << "pixels of the frame not opaque";
}

class ArgumentsPeopleTry : public testing::TestWithParam<TriedArguments> {};

// The whole run on the stand-in, every SDL call with its arguments and the frame uploaded, is the
// same as with no argument.
TEST_P(ArgumentsPeopleTry, ChangeNoSdlCallNorTheFrame) {
    const ChildResult plain = RunDemo({}, "quit");
    const std::string plainFrame = TakeUploadedFrame();
#ifdef _WIN32
    std::cout
        << "[ follows  ] Windows: a command line holds at most 32,767 characters, so the long "
           "argument is "
        << kLongArgumentBytes << " bytes long here" << std::endl;
#endif
    const ChildResult tried = RunDemo(GetParam().args, "quit");

    EXPECT_EQ(tried.status, plain.status);
    EXPECT_EQ(tried.out, plain.out);
    EXPECT_EQ(tried.calls, plain.calls);
    EXPECT_TRUE(TakeUploadedFrame() == plainFrame) << "another frame was uploaded";
}

INSTANTIATE_TEST_SUITE_P(Rows, ArgumentsPeopleTry, testing::ValuesIn(::ArgumentsPeopleTry()),
                         RowName);

class ProgramFailure : public testing::TestWithParam<std::size_t> {};

// The SDL call at this position of the showing steps fails.
TEST_P(ProgramFailure, PrintsTheFacadeErrorLineAndExitsOneWithNoFurtherSdlCall) {
    const std::string& call = kShowing[GetParam()];
    const std::string function = call.substr(0, call.find('('));

    const ChildResult run = RunDemo({}, "quit", function);
    TakeUploadedFrame();

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Error in CSDL::" + function.substr(4) + " : no such device" + kLineEnd);
    Calls expected(kShowing.begin(), kShowing.begin() + static_cast<long>(GetParam()) + 1);
    expected.push_back("SDL_GetError()");
    EXPECT_EQ(run.calls, expected);
}

// SDL_RenderPresent, the last showing step, has no result to fail with.
INSTANTIATE_TEST_SUITE_P(EachTestedCall, ProgramFailure, testing::Range<std::size_t>(0, 6),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             const std::string& call = kShowing[param.param];
                             return call.substr(4, call.find('(') - 4);
                         });

}  // namespace
