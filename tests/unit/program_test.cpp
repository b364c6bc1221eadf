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
#include "tests/support/temporary_folder.h"
#include "tests/support/text.h"

namespace {

using Calls = std::vector<std::string>;

const std::string kFormat = std::to_string(SDL_PIXELFORMAT_BGRA32);

const Calls kShowing{
    "SDL_Init(32)",
    "SDL_CreateWindow(\"Bresenham Line\", 536805376, 536805376, 640, 480, 4)",
    "SDL_CreateRenderer(window, -1, 2)",
    "SDL_CreateTexture(renderer, " + kFormat + ", 0, 640, 480)",
    "SDL_UpdateTexture(texture, null, ptr, 2560)",
    "SDL_RenderCopy(renderer, texture, null, null)",
    "SDL_RenderPresent(renderer)",
};

const Calls kClosing{"SDL_DestroyTexture(texture)", "SDL_DestroyRenderer(renderer)",
                     "SDL_DestroyWindow(window)", "SDL_Quit()"};

std::string FramePath() { return TempDir() + "/frame." + std::to_string(getpid()); }

std::string ReadFrame() {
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

// Counts the pixels of a 640 x 480 frame of bytes blue, green, red, alpha that are not white on
// the line (x, x / 3) for x = 0 to 30 and opaque black elsewhere, and names the first few.
int WrongPixels(const std::string& frame, std::string& first) {
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool onLine = x <= 30 && y == x / 3;
            const std::string expected = onLine ? "\xFF\xFF\xFF\xFF" : std::string("\0\0\0\xFF", 4);
            if (frame.compare(static_cast<std::size_t>(4 * (x + 640 * y)), 4, expected) == 0)
                continue;
            if (++wrong <= 5) first += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    return wrong;
}

TEST(Program, ShowsTheLineOnceThenPollsUntilQuitThenClosesAndExitsZero) {
    const ChildResult run = RunDemo({}, "motion 3 4;key;idle;quit;motion 1 1");
    const std::string frame = ReadFrame();

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    Calls expected = kShowing;
    expected.insert(expected.end(), 4, "SDL_PollEvent(ptr)");  // the motion behind the quit stays
    expected.insert(expected.end(), kClosing.begin(), kClosing.end());
    EXPECT_EQ(run.calls, expected);

    ASSERT_EQ(frame.size(), 640u * 480u * 4u);
    std::string first;
    EXPECT_EQ(WrongPixels(frame, first), 0) << "first wrong pixels:" << first;
}

class ArgumentsPeopleTry : public testing::TestWithParam<TriedArguments> {};

// The whole run on the stand-in, every SDL call with its arguments and the frame uploaded, is the
// same as with no argument.
TEST_P(ArgumentsPeopleTry, ChangeNoSdlCallNorTheFrame) {
    const ChildResult plain = RunDemo({}, "quit");
    const std::string plainFrame = ReadFrame();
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
    EXPECT_TRUE(ReadFrame() == plainFrame) << "another frame was uploaded";
}

INSTANTIATE_TEST_SUITE_P(Rows, ArgumentsPeopleTry, testing::ValuesIn(::ArgumentsPeopleTry()),
                         RowName);

class ProgramFailure : public testing::TestWithParam<std::size_t> {};

// The SDL call at this position of the showing steps fails.
TEST_P(ProgramFailure, PrintsTheFacadeErrorLineAndExitsOneWithNoFurtherSdlCall) {
    const std::string& call = kShowing[GetParam()];
    const std::string function = call.substr(0, call.find('('));

    const ChildResult run = RunDemo({}, "quit", function);
    ReadFrame();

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
