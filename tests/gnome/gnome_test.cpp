// End to end under GNOME: the real program on the real SDL, shown by a GNOME shell of the test's
// own (headless), looked at through what the shell reports of the window and its screenshots, and
// driven with the shell's own pointer and keyboard, as a user on a GNOME desktop drives it. There
// the shell draws no title bar for a Wayland window: SDL draws its own, through libdecor's plugin.

#include <gtest/gtest.h>

#ifdef GNOME_TESTS_MISSING

// Built where the shell or its tools were not found when the project was configured.
TEST(GnomeWindow, NotRunWithoutGnomeShell) {
    GTEST_SKIP() << "The GNOME window tests do not run here: " GNOME_TESTS_MISSING;
}

#else

#include <linux/input-event-codes.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/gnome/gnome_session.h"
#include "tests/support/real_program.h"
#include "tests/support/sdl_in_use.h"

namespace {

constexpr double kStartTimeout = 30;  // seconds until the window shows the frame
constexpr double kCloseTimeout = 1;   // seconds from a close to the process's end
constexpr const char* kTitle = "Bresenham Line";

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The demo's frame, each of its pixels a block of block x block screen pixels: how many pixels of
// the picture differ from it, and the first few of them.
struct FrameCheck {
    int wrong = -1;  // -1 when there is no picture of the frame's size
    std::string first;
};

FrameCheck CompareFrame(const Picture& picture, int block) {
    FrameCheck check;
    if (!picture.error.empty() || picture.width != 640 * block || picture.height != 480 * block) {
        check.first = picture.error.empty() ? "a picture of " + std::to_string(picture.width) +
                                                  " x " + std::to_string(picture.height)
                                            : picture.error;
        return check;
    }
    check.wrong = 0;
    for (int py = 0; py < picture.height; ++py) {
        for (int px = 0; px < picture.width; ++px) {
            const int x = px / block;
            const unsigned expected = (x <= 30 && py / block == x / 3) ? 0xFFFFFFu : 0u;
            if (picture.At(px, py) == expected) continue;
            if (++check.wrong <= 5) {
                std::ostringstream pixel;
                pixel << " (" << px << ", " << py << ")=" << std::hex << picture.At(px, py);
                check.first += pixel.str();
            }
        }
    }
    return check;
}

std::string Describe(const FrameCheck& check) {
    if (check.wrong < 0) return "no frame to compare: " + check.first;
    return std::to_string(check.wrong) + " wrong pixels, first:" + check.first;
}

// What a screenshot of the strip above the content shows: the colour of most of its pixels, and
// the runs of columns where something else is drawn across its middle rows (below the rounded
// corners), runs closer than half the bar's height counting as one.
struct TitleBar {
    int width = 0;
    int height = 0;
    unsigned colour = 0;
    std::vector<std::pair<int, int>> runs;  // first and last column of each
};

bool Differs(unsigned a, unsigned b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int da = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (da > 48 || da < -48) return true;
    }
    return false;
}

TitleBar ReadTitleBar(const Picture& picture) {
    TitleBar bar;
    bar.width = picture.width;
    bar.height = picture.height;
    std::map<unsigned, int> counts;
    for (const unsigned pixel : picture.pixels) ++counts[pixel];
    for (const auto& [pixel, count] : counts) {
        if (count > counts[bar.colour]) bar.colour = pixel;
    }
    int last = -picture.height;
    for (int x = 0; x < picture.width; ++x) {
        bool drawn = false;
        for (int y = picture.height / 4; y < picture.height * 3 / 4 && !drawn; ++y) {
            drawn = Differs(picture.At(x, y), bar.colour);
        }
        if (!drawn) continue;
        if (!bar.runs.empty() && x - last < picture.height / 2) {
            bar.runs.back().second = x;
        } else {
            bar.runs.emplace_back(x, x);
        }
        last = x;
    }
    return bar;
}

std::string Describe(const TitleBar& bar) {
    std::ostringstream text;
    text << bar.width << " x " << bar.height << " of colour " << std::hex << bar.colour << std::dec
         << ", drawn on at columns";
    for (const auto& [first, last] : bar.runs) text << " " << first << "-" << last;
    return text.str();
}

// The title's run: wider than the bar is high and centred on the bar within half its height.
bool HasTitle(const TitleBar& bar) {
    for (const auto& [first, last] : bar.runs) {
        if (last - first >= bar.height && std::abs(first + last - bar.width) <= bar.height) return true;
    }
    return false;
}

// The close button: the last run, no wider than the bar is high, within two heights of its right
// end; its centre's column, or -1.
int CloseButton(const TitleBar& bar) {
    if (bar.runs.size() < 2) return -1;
    const auto [first, last] = bar.runs.back();
    if (last - first > bar.height || first < bar.width - 2 * bar.height) return -1;
    return (first + last) / 2;
}

// The real program as a client of the test's own shell.
class OnGnome : public testing::Test {
protected:
    void SetUp() override {
        shell = std::make_unique<GnomeShell>(Monitor(), WithX11());
        ASSERT_TRUE(shell->Ready()) << shell->error;
    }

    void TearDown() override {
        const std::vector<std::string> killed = shell->Stop();
        std::string names;
        for (const std::string& entry : killed) names += " (" + entry + ")";
        EXPECT_TRUE(killed.empty()) << "still there after SIGTERM, killed:" << names;
    }

    virtual std::string Monitor() const { return "1024x768"; }
    virtual bool WithX11() const { return false; }

    // The shell's client environment with no SDL driver named, then env.
    std::vector<std::string> ClientEnv(const std::vector<std::string>& env) const {
        std::vector<std::string> all = shell->ClientEnv();
        all.insert(all.end(), {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"});
        all.insert(all.end(), env.begin(), env.end());
        return all;
    }

    // SDL's Wayland driver loads Mesa's EGL whatever the renderer, so LeakSanitizer is off here,
    // as in the sway tests; valgrind checks the GL paths in the X tests' plain build.
    std::unique_ptr<Process> Launch(const std::vector<std::string>& env) {
        std::vector<std::string> all = ClientEnv(env);
        const std::vector<std::string> leakCheck = SanitizerEnv(false);
        all.insert(all.end(), leakCheck.begin(), leakCheck.end());
        started = Clock::now();
        return std::make_unique<Process>(std::vector<std::string>{BRESENHAM_LINE}, all);
    }

    // Waits until the shell shows the program's window with exactly the demo's frame in its
    // content, each pixel of it a block of some whole number of screen pixels; fails the test if
    // it never does. Gives the window and the block's side.
    ShellWindow WaitForFrame(Process& program, int* block) {
        ShellWindow window;
        FrameCheck check;
        WaitFor(kStartTimeout, [&] {
            if (!program.Running()) return true;
            window = shell->WindowOf(program.pid);
            *block = window.content.width / 640;
            if (!window.found || *block == 0 || window.content.width != 640 * *block ||
                window.content.height != 480 * *block) {
                return false;
            }
            check = CompareFrame(shell->Screenshot(window.content), *block);
            return check.wrong == 0;
        });
        EXPECT_TRUE(window.found) << "the shell shows no window of the program; program "
                                  << (program.Running() ? "running" : "ended") << ", output: "
                                  << program.Out() << program.Err();
        EXPECT_EQ(check.wrong, 0) << "content " << window.content.width << " x "
                                  << window.content.height << ": " << Describe(check);
        return window;
    }

    // The strip above the content, which the title bar fills; fails the test where it is missing.
    TitleBar ExpectTitleBar(const ShellWindow& window) {
        const int height = window.content.y - window.frame.y;
        EXPECT_GT(height, 0) << "no title bar: the frame is the content, " << window.frame.width
                             << " x " << window.frame.height << " (SDL says on its standard error"
                             << " where it found no libdecor plugin)";
        EXPECT_EQ(window.frame.x, window.content.x);
        EXPECT_EQ(window.frame.width, window.content.width);
        EXPECT_EQ(window.frame.y + window.frame.height, window.content.y + window.content.height);
        if (height <= 0) return {};
        const TitleBar bar =
            ReadTitleBar(shell->Screenshot({window.frame.x, window.frame.y, window.frame.width, height}));
        EXPECT_TRUE(HasTitle(bar)) << "no title centred on the bar: " << Describe(bar);
        EXPECT_GE(CloseButton(bar), 0) << "no close button at the bar's right end: " << Describe(bar);
        std::cout << "[ measured ] title bar " << Describe(bar) << std::endl;
        return bar;
    }

    // Checks that the program ends within a second of the request, cleanly and silently.
    void ExpectCleanExit(Process& program, Clock::time_point requested, const std::string& label) {
        ASSERT_TRUE(program.WaitExit(kCloseTimeout)) << "still running " << kCloseTimeout
                                                     << " s after the request";
        Report(label + " close-to-exit", SecondsSince(requested));
        EXPECT_EQ(program.status, 0) << program.Err();
        EXPECT_EQ(program.Out(), "");
    }

    void Move(int x, int y) {
        shell->Eval("bresenhamLineTests.move(" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
    void Button(bool pressed) {
        shell->Eval(std::string("bresenhamLineTests.button(") + (pressed ? "true" : "false") + ")");
    }
    void Key(int code) {
        shell->Eval("bresenhamLineTests.key(" + std::to_string(code) + ", true)");
        shell->Eval("bresenhamLineTests.key(" + std::to_string(code) + ", false)");
    }

    std::unique_ptr<GnomeShell> shell;
    Clock::time_point started;
};

// How a test ends the program.
enum class How { kCloseButton, kCloseRequest, kSigterm };

struct Ending {
    const char* name;
    How how;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

const Ending kEndings[] = {{"CloseButton", How::kCloseButton},
                           {"CloseRequest", How::kCloseRequest},
                           {"SIGTERM", How::kSigterm}};

class GnomeWindow : public OnGnome, public testing::WithParamInterface<Ending> {};

// With only the Wayland display set, as on GNOME with no X client running: the window's title and
// title bar, the frame, input changing nothing, and each way of ending the program.
TEST_P(GnomeWindow, HasATitleBarShowsTheLineIgnoresInputAndEnds) {
    const SdlProbe probe = ProbeSdl(ClientEnv({}));
    ASSERT_EQ(probe.videoDriver, "wayland") << probe.step << ": " << probe.text;
    const auto program = Launch({});
    int block = 0;
    const ShellWindow window = WaitForFrame(*program, &block);
    if (HasFailure()) return;
    Report("launch-to-frame", SecondsSince(started));
    EXPECT_EQ(block, 1) << "the window is not shown one to one on an unscaled monitor";
    EXPECT_EQ(window.title, kTitle);
    EXPECT_EQ(window.clientType, 0) << "the shell shows the window as an X client's";
    const TitleBar bar = ExpectTitleBar(window);
    if (HasFailure()) return;

    // The pointer over the content, across its last pixel, a click that gives it the focus, keys
    // pressed there (among them those that close windows elsewhere), and the pointer off it.
    const Rect& c = window.content;
    const std::pair<int, int> path[] = {{10, 10}, {320, 240}, {639, 479}, {320, 240}};
    for (const auto& [x, y] : path) Move(c.x + x, c.y + y);
    Button(true);
    Button(false);
    EXPECT_TRUE(WaitFor(2, [&] { return shell->WindowOf(program->pid).focused; }))
        << "a click in the window did not give it the focus";
    for (const int key : {KEY_A, KEY_ESC, KEY_ENTER, KEY_SPACE, KEY_Q, KEY_F4}) Key(key);
    Move(c.x + c.width + 100 < 1024 ? c.x + c.width + 100 : 5, 740);
    EXPECT_FALSE(program->WaitExit(0.5)) << "ended on input with status " << program->status;
    const FrameCheck after = CompareFrame(shell->Screenshot(c), 1);
    EXPECT_EQ(after.wrong, 0) << "after the input: " << Describe(after);
    const ShellWindow moved = shell->WindowOf(program->pid);
    EXPECT_TRUE(moved.content.width == c.width && moved.content.height == c.height)
        << "after the input the content is " << moved.content.width << " x " << moved.content.height;
    if (HasFailure()) return;

    const Ending& ending = GetParam();
    Clock::time_point requested;
    switch (ending.how) {
        case How::kCloseButton: {
            // A user's click: the pointer rests on the button, then presses and releases it.
            Move(window.frame.x + CloseButton(bar), window.frame.y + bar.height / 2);
            Pause(100);
            Button(true);
            Pause(50);
            requested = Clock::now();
            Button(false);
            break;
        }
        case How::kCloseRequest: {
            requested = Clock::now();
            ASSERT_EQ(shell->Eval("bresenhamLineTests.close(" + std::to_string(program->pid) + ")"),
                      "true");
            break;
        }
        case How::kSigterm:
            requested = Clock::now();
            program->Signal(SIGTERM);
            break;
    }
    ExpectCleanExit(*program, requested, ending.name);
}

INSTANTIATE_TEST_SUITE_P(Endings, GnomeWindow, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& param) { return param.param.name; });

}  // namespace

#endif
