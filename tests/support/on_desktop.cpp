// SPDX-License-Identifier: Zlib
// The real program on a desktop of the test's own: its start, the wait for its frame, its end.

#include "tests/support/on_desktop.h"

#include <cmath>
#include <csignal>
#include <iostream>
#include <regex>
#include <set>

#include "tests/support/child.h"
#include "tests/support/real_program.h"
#include "tests/support/text.h"

namespace {

// What a program did when its display went away under it.
struct DisplayEnd {
    bool ended = false;  // within the desktop's close timeout
    double seconds = 0;  // from the display's end to the program's
    int status = -1;
    std::string out;
    std::string err;
    std::string left;  // the names of its child processes still there after its end
};

// What a program said on standard error as its display went away, with Xlib's report of the loss
// written as one: Xlib prints one of two texts for a lost connection, as its last read of the
// socket found it closed or not yet readable, each naming the display; and where the window
// manager goes with the display (GNOME's shell with its Xwayland), a request of the client's may
// fail first on a window already gone, which Xlib reports as an X error (BadWindow, on whichever
// request came first, with its serial numbers). Xlib then exits with status 1. Which text comes is
// a matter of timing, seen to vary from run to run for the program and the bare-SDL baseline alike
// (under GNOME's shell, the X error for both, XIO's text or the broken connection's for either).
// GLib's messages (GTK's, under libdecor's gtk plugin: AT-SPI finds no accessibility bus) are
// written without the process's name, pid and time that open each. The rest is as it is (before
// it, SDL 3 has libwayland say that XDG_RUNTIME_DIR is not set). Reports that follow one another
// are written as one: under Wine each thread of the process that has used X holds a connection of
// its own, and each reports its loss (two reports as the display goes right after the frame, two or
// three, run to run, as it goes seconds later, for the Windows program and the bare-SDL baseline
// alike).
std::string Said(const std::string& err) {
    static const std::regex lost(
        "(?:X connection to :[0-9]+ broken \\(explicit kill or server shutdown\\)\\.\r?\n|"
        "XIO:  fatal IO error [0-9]+ \\([^)]*\\) on X server \":[0-9]+\"\r?\n *after [0-9]+ "
        "requests \\([0-9]+ known processed\\) with [0-9]+ events remaining\\.\r?\n|"
        "X Error of failed request:  BadWindow [^\n]*\r?\n(  [A-Z][^\n]*\r?\n)*)+");
    static const std::regex glib("\\([^:()\n]+:[0-9]+\\): ([A-Za-z-]+) \\*\\*: [0-9:.]+: ");
    return std::regex_replace(std::regex_replace(err, lost, "(Xlib: the X display is lost)\n"),
                              glib, "(GLib) $1: ");
}

// How a program ended as its display went away: its status and what it said (Said). Under
// libdecor's gtk plugin GTK holds a connection of its own to the compositor, and whichever of SDL
// and GTK reads the hang-up first ends the process: SDL with its quit event (status 0, nothing
// more said), or GTK with status 1 after "Gdk-Message: TIME: Error reading events from display:
// Broken pipe" (seen for the program and the bare-SDL baseline alike under GNOME 48's shell, at
// random). Both are written as one ending. Through X11 the process may instead be ended by
// SIGPIPE, where Xlib's next write to the closed socket comes before its next read finds it closed
// (seen for the bare-SDL baseline under GNOME 50's Xwayland, and for the program on the emulated
// arm64 CPU, each at random): that too is Xlib's ending on a lost display, written as its report.
std::string EndSeen(int status, const std::string& err) {
    static const std::regex gtkEnded(
        "Gdk-Message: [0-9:.]+: Error reading events from display: [^\n]*\r?\n$");
    std::string said = Said(err);
    if (status == 128 + SIGPIPE) {
        said += "(Xlib: the X display is lost)\n";
        status = 1;
    }
    if (status == 1 && std::regex_search(said, gtkEnded)) {
        said = std::regex_replace(said, gtkEnded, "");
        status = 0;
    }
    return "status " + std::to_string(status) + ", standard error \"" + said + "\"";
}

const std::string kTitle = kWindowTitle;

// What a desktop that shows the program's window under another title shows.
std::string Misnamed(const std::string& title) {
    return " shows a window titled \"" + title + "\", not \"" + kTitle + "\"";
}

// Screen pixels that an edge of a window covers, whole or in part, at a fractional scale.
int Covered(int units, double scale) { return static_cast<int>(std::ceil(units * scale - 1e-9)); }

}  // namespace

// Runs the program as a client of a desktop made anew for each test, with desktop and started as
// the state that the steps share. SetUp has to succeed first, since the other methods call desktop
// without a check; TearDown alone allows for null. Launch builds the command line and passes it to
// Start, which adds the environment and notes the time. WaitForFrame then repeats LookNow until
// the frame is right, the program has ended or the wait gives up. EndAndExpectCleanExit asks for
// the end and leaves the exit checks to ExpectCleanExit.
void OnDesktop::SetUp() {
    desktop = MakeDesktop();
    ASSERT_NE(desktop, nullptr);
    ASSERT_EQ(desktop->Error(), "") << desktop->Name() << " cannot be used";
}

// GoogleTest calls this even after a fatal failure in SetUp, so desktop may be null here.
void OnDesktop::TearDown() {
    if (desktop == nullptr) return;
    const std::vector<std::string> killed = desktop->Stop();
    std::string names;
    for (const std::string& entry : killed) names += " (" + entry + ")";
    EXPECT_TRUE(killed.empty()) << "still there after SIGTERM, killed:" << names;
}

std::vector<std::string> OnDesktop::ProgramEnv(const std::vector<std::string>& env,
                                               bool glFree) const {
    std::vector<std::string> all = desktop->ClientEnv();
    // Names without "=" remove the variables. Entries are applied in order and the last one for a
    // name wins, so a driver set further down still takes effect.
    all.insert(all.end(), {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"});
#ifdef BRESENHAM_SANITIZED
    // Under AddressSanitizer in an emulator, llvmpipe's JIT, behind every GL renderer, copies its
    // code where ASan keeps no shadow and the program dies at its start (SEGV in libLLVM's
    // RuntimeDyld::emitSection): there the program is kept off GL unless a test names a driver.
    if (!Launcher().empty()) {
        all.insert(all.end(), {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
    }
#endif
    all.insert(all.end(), env.begin(), env.end());
    // SDL's Wayland driver draws through Mesa's EGL even for the software renderer with the window
    // framebuffer kept off GL, so LeakSanitizer is off there as for every GL row (SanitizerEnv).
    const std::vector<std::string> leakCheck = SanitizerEnv(glFree);
    // Coming last, these entries win over entries of the same name in env.
    all.insert(all.end(), leakCheck.begin(), leakCheck.end());
    return all;
}

std::string OnDesktop::ProgramPath() const { return BRESENHAM_LINE; }

std::string OnDesktop::BaselinePath() const { return BASELINE; }

std::unique_ptr<Process> OnDesktop::Launch(const std::vector<std::string>& env,
                                           const std::vector<std::string>& args,
                                           const std::vector<std::string>& wrapper, bool glFree) {
    launchedEnv = env;
    launchedGlFree = glFree;
    std::vector<std::string> argv{ProgramPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    if (wrapper.empty()) {
        argv = desktop->Command(argv);
    } else {
        argv.insert(argv.begin(), wrapper.begin(), wrapper.end());
    }
    return Start(argv, env, glFree);
}

std::unique_ptr<Process> OnDesktop::Start(const std::vector<std::string>& argv,
                                          const std::vector<std::string>& env, bool glFree) {
    const std::vector<std::string> all = ProgramEnv(env, glFree);
    // Read after the environment is built, so that started leaves out that work.
    started = Clock::now();
    return std::make_unique<Process>(argv, all);
}

SeenFrame OnDesktop::LookNow(const Process& program, const FrameExpected& expected) {
    SeenFrame seen;
    // Stays as the reason when no window is found; otherwise LookAtFrame's result replaces it.
    seen.frame.error = "no window to look at";
    seen.window = desktop->Find(program);
    const PlacedWindow& w = seen.window;
    // The content may be larger than the frame in units as well as scaled by the output: twice
    // kFrameWidth units at scale 1.5 gives 3 screen pixels for each frame pixel.
    if (!w.found) return seen;
    // Each frame pixel covers this many screen pixels.
    const double scaleX = w.unitsWidth * w.scale / kFrameWidth;
    const double scaleY = w.unitsHeight * w.scale / kFrameHeight;
    const Picture picture = desktop->Capture(w.content);
    seen.frame = LookAtFrame(picture, scaleX, scaleY, expected.allowance);
    // Both sizes must agree, in units and in screen pixels. A partly covered pixel counts as a
    // whole one: 101 units at 1.25 are 126.25, so 127 pixels. The small amount Covered takes off
    // keeps 100 units at 1.1 at 110, where the floating-point product lies just above it.
    const bool sized = w.unitsWidth == expected.unitsWidth &&
                       w.unitsHeight == expected.unitsHeight &&
                       w.content.width == Covered(w.unitsWidth, w.scale) &&
                       w.content.height == Covered(w.unitsHeight, w.scale);
    // An empty shows must not be called, as std::function would throw; it stands for an exact
    // frame.
    const bool shows =
        expected.shows ? expected.shows(seen.frame) : seen.frame.shown == Shown::kExact;
    seen.shown = sized && shows;
    return seen;
}

SeenFrame OnDesktop::WaitForFrame(Process& program, const FrameExpected& expected) {
    Deadline deadline = Deadline::After(desktop->StartTimeout());
    return WaitForFrame(program, deadline, expected);
}

SeenFrame OnDesktop::WaitForFrame(Process& program, Deadline& deadline,
                                  const FrameExpected& expected) {
    SeenFrame seen;
    const Waited waited = WaitForPicture(deadline, [&] {
        if (!program.Running()) return Look{true, false, {}};
        seen = LookNow(program, expected);
        const PlacedWindow& w = seen.window;
        // The program titles its window once, so another title that stays is what it shows.
        if (!w.found) return w.otherTitle ? Look{false, true, Misnamed(*w.otherTitle)} : Look{};
        const bool sized =
            w.unitsWidth == expected.unitsWidth && w.unitsHeight == expected.unitsHeight;
        return Look{seen.shown, sized && Drawn(seen.frame),
                    Size(w.content.width, w.content.height) + ": " + Describe(seen.frame)};
    });
    const std::string err = program.Err();  // its end: a desktop's debug output can say much
    const std::string output = "; program " + std::string(program.Running() ? "running" : "ended") +
                               ", output: " + program.Out() +
                               err.substr(err.size() > 2000 ? err.size() - 2000 : 0);
    const PlacedWindow& w = seen.window;
    EXPECT_TRUE(w.found) << desktop->Name()
                         << (w.otherTitle ? Misnamed(*w.otherTitle)
                                          : " shows no window titled \"" + kTitle + "\"")
                         << HowItEnded(waited, &deadline) << output;
    if (!w.found) return seen;
    EXPECT_EQ(Size(w.unitsWidth, w.unitsHeight), Size(expected.unitsWidth, expected.unitsHeight))
        << "the window's size in the desktop's units, at scale " << w.scale;
    EXPECT_EQ(Size(w.content.width, w.content.height),
              Size(Covered(w.unitsWidth, w.scale), Covered(w.unitsHeight, w.scale)))
        << "screen pixels of the window's content, at scale " << w.scale;
    EXPECT_TRUE(seen.shown) << "the frame is not " << expected.wanted << ": "
                            << Describe(seen.frame) << HowItEnded(waited, &deadline) << output;
    return seen;
}

Clock::time_point OnDesktop::ClickCloseButton(const PlacedWindow& window) {
    Clock::time_point clicked = Clock::now();
    std::string why;
    if (!desktop->ClickCloseButton(window, clicked, why)) {
        ADD_FAILURE() << desktop->Name() << " could not click the close button: " << why;
    }
    return clicked;
}

Clock::time_point OnDesktop::RequestEnd(Process& program, const PlacedWindow& window, End how) {
    auto requested = Clock::now();
    switch (how) {
        case End::kUserClose:
            EXPECT_TRUE(desktop->Close(program, window))
                << desktop->Name() << " could not ask for the window's close";
            break;
        case End::kCloseButton:
            requested = ClickCloseButton(window);
            break;
        case End::kSigint:
            program.Signal(SIGINT);
            break;
        case End::kSigterm:
            program.Signal(SIGTERM);
            break;
    }
    return requested;
}

void OnDesktop::EndAndExpectCleanExit(Process& program, const PlacedWindow& window, End how,
                                      const std::string& label) {
    const Clock::time_point requested = RequestEnd(program, window, how);
    if (HasFailure()) return;
    if (program.WaitExit(desktop->CloseTimeout())) {
        ExpectEndedCleanly(program, SecondsSince(requested), label);
        return;
    }
    const double hang = HangBound(kCloseHangTimeout);
    ASSERT_TRUE(program.WaitExit(hang)) << "still running " << hang << " s after the request";
    const double seconds = SecondsSince(requested);
    ExpectEndedCleanly(program, seconds, label);
    const double bare = BaselineEndSeconds(how);
    if (bare < 0) return;
    std::cout << "[ measured ] " << label << ": ended " << seconds << " s after the request, past "
              << desktop->CloseTimeout() << " s; the bare-SDL baseline ended the same way " << bare
              << " s after it" << std::endl;
    Report(label + " baseline close-to-exit", bare);
    EXPECT_LE(seconds, bare * (1 + kBaselineSlackShare) + kBaselineSlack)
        << "ended " << seconds << " s after the request, the bare-SDL baseline " << bare << " s";
}

double OnDesktop::BaselineEndSeconds(End how) {
    const auto bare = Start(desktop->Command({BaselinePath()}), launchedEnv, launchedGlFree);
    const SeenFrame seen = WaitForFrame(*bare);
    if (!seen.shown) return -1;
    const Clock::time_point requested = RequestEnd(*bare, seen.window, how);
    if (HasFailure()) return -1;
    const double hang = HangBound(kCloseHangTimeout);
    if (!bare->WaitExit(hang)) {
        ADD_FAILURE() << "the bare-SDL baseline still runs " << hang
                      << " s after the request: nothing to compare with";
        return -1;
    }
    return SecondsSince(requested);
}

void OnDesktop::ExpectCleanExit(Process& program, Clock::time_point requested,
                                const std::string& label) {
    ASSERT_TRUE(program.WaitExit(desktop->CloseTimeout()))
        << "still running " << desktop->CloseTimeout() << " s after the request";
    ExpectEndedCleanly(program, SecondsSince(requested), label);
}

void OnDesktop::ExpectEndedCleanly(const Process& program, double seconds,
                                   const std::string& label) {
    Report(label + " close-to-exit", seconds);
    EXPECT_EQ(program.status, 0) << program.Err();
    EXPECT_EQ(program.Out(), "");
}

void OnDesktop::ExpectEndsWithItsDisplayAsBareSdlDoes(const std::string& baseline,
                                                      const std::vector<std::string>& env,
                                                      const std::string& label) {
    // Starts the executable as the desktop's client, waits for its frame, ends the display, and
    // sees how the executable ends.
    const auto underThis = [&](const std::string& executable) {
        DisplayEnd seen;
        const auto program = Start(desktop->Command({executable}), env);
        if (!WaitForFrame(*program).shown) return seen;
        const std::set<pid_t> children = Descendants({program->pid});
        const auto gone = Clock::now();
        if (!desktop->EndDisplay()) {
            ADD_FAILURE() << desktop->Name() << " cannot end its display";
            return seen;
        }
        seen.ended = program->WaitExit(desktop->CloseTimeout());
        seen.seconds = SecondsSince(gone);
        if (!seen.ended) EndWithin(*program, 0);
        seen.status = program->status;
        seen.out = program->Out();
        seen.err = program->Err();
        // What it started has the close bound to end as well; what is still there then is
        // stopped, after it is named.
        WaitFor(desktop->CloseTimeout(), [&] { return NamesOfThoseThere(children).empty(); });
        const double childrenSeconds = SecondsSince(gone);
        for (const std::string& name : NamesOfThoseThere(children)) seen.left += " " + name;
        StopByPid(children);
        std::cout << "[ measured ] " << executable << " on " << desktop->Name() << ": "
                  << (seen.ended ? "ended " : "still running ") << seen.seconds
                  << " s after its display (its " << children.size() << " child processes "
                  << (seen.left.empty() ? "gone " : "still there:" + seen.left + ", ")
                  << childrenSeconds << " s after it), status " << seen.status
                  << ", standard error: \"" << seen.err << "\"" << std::endl;
        return seen;
    };
    const DisplayEnd program = underThis(ProgramPath());
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(program.ended) << "still running " << desktop->CloseTimeout()
                               << " s after its display ended";
    Report(label + " display-gone-to-exit", program.seconds);
    RecordProperty("status after its display's end", program.status);

    // The baseline, on a desktop made anew.
    EXPECT_TRUE(desktop->Stop().empty());
    desktop = MakeDesktop();
    ASSERT_EQ(desktop->Error(), "") << desktop->Name() << " cannot be used again";
    const DisplayEnd bare = underThis(baseline);
    ASSERT_TRUE(bare.ended) << "the bare-SDL baseline did not end within "
                            << desktop->CloseTimeout()
                            << " s of its display: nothing to compare with";
    Report(label + " baseline display-gone-to-exit", bare.seconds);
    EXPECT_EQ(EndSeen(program.status, program.err), EndSeen(bare.status, bare.err))
        << "the program's: status " << program.status << ", " << program.err;
    EXPECT_EQ(program.out, bare.out);
    // No process of its own left but what the bare SDL leaves too: under GNOME 50's shell
    // libdecor's gtk plugin has GTK's image loader (glycin) run in a process of its own, which
    // outlives both.
    EXPECT_EQ(program.left, bare.left) << "its child processes left running";
}
