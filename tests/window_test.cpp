// End to end: the real program on the real SDL, shown by an X server of the test's own (Xvfb, no
// window manager), looked at and driven through Xlib and XTest as a user's desktop would.

// GoogleTest before Xlib, whose macros (None, True, False) would break GoogleTest's own names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "tests/child.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kStartTimeout = 30;   // seconds until the window shows the frame
constexpr double kCloseTimeout = 1;    // seconds from a close request to the process's end

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Polls done every few milliseconds until it holds or the time is up; tells whether it held.
bool WaitFor(double seconds, const std::function<bool()>& done) {
    const auto start = Clock::now();
    while (!done()) {
        if (SecondsSince(start) > seconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A child process with its standard output and error in files. Killed when dropped still running.
class Process {
public:
    // env: "NAME=value" to set, "NAME" to remove, applied to this process's environment.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
        char folder[] = "/tmp/window-test.XXXXXX";
        if (mkdtemp(folder) == nullptr) std::abort();
        dir = folder;
        pid = fork();
        if (pid < 0) std::abort();
        if (pid == 0) Exec(argv, env);
    }
    ~Process() {
        if (Running()) {
            kill(pid, SIGKILL);
            WaitExit(10);
        }
        unlink((dir + "/out").c_str());
        unlink((dir + "/err").c_str());
        rmdir(dir.c_str());
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Running() {
        if (ended) return false;
        int wstatus = 0;
        if (waitpid(pid, &wstatus, WNOHANG) != pid) return true;
        ended = true;
        status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        return false;
    }
    bool WaitExit(double seconds) {
        return WaitFor(seconds, [&] { return !Running(); });
    }
    void Signal(int sig) { kill(pid, sig); }
    std::string Out() const { return ReadFile(dir + "/out"); }
    std::string Err() const { return ReadFile(dir + "/err"); }

    pid_t pid = -1;
    int status = -1;  // exit status, or 128 + the signal that ended it

private:
    // In the child: the signals as a user's shell leaves them, output into files, then exec.
    void Exec(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        for (const std::string& entry : env) {
            const auto eq = entry.find('=');
            if (eq == std::string::npos) {
                unsetenv(entry.c_str());
            } else {
                setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
            }
        }
        const int out = open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }

    std::string dir;
    bool ended = false;
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// An Xvfb of its own on a free display, and the test's connection to it.
class XServer {
public:
    XServer() {
        XSetErrorHandler(IgnoreXErrors);
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        char number[16] = {};
        if (poll(&ready, 1, 10000) == 1 && read(fds[0], number, sizeof number - 1) > 0) {
            display = ":" + std::to_string(std::atoi(number));
            x = XOpenDisplay(display.c_str());
        }
        close(fds[0]);
    }
    ~XServer() { Stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    void Stop() {
        if (x != nullptr) XCloseDisplay(x);
        x = nullptr;
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    std::string display;
    Display* x = nullptr;

private:
    pid_t pid = -1;
};

// The viewable top-level window with this title, or None. Without a window manager the program's
// window is a child of the root; SDL may re-create it while it sets up a renderer, so callers look
// it up again each time.
Window FindWindow(Display* x, const char* title) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) return None;
    Window found = None;
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(x, children[i], &name) != 0 && name != nullptr &&
            std::strcmp(name, title) == 0 && XGetWindowAttributes(x, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            found = children[i];
        }
        if (name != nullptr) XFree(name);
    }
    if (children != nullptr) XFree(children);
    return found;
}

struct Frame {
    Window window = None;
    int width = 0;
    int height = 0;
    int wrong = -1;     // pixels that differ from the demo's frame; -1 when none could be read
    std::string first;  // the first few of them
};

std::string Hex(unsigned long value) {
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

// Reads the window back from the X server and compares all of its pixels with the demo's frame:
// white at (x, x / 3) for x = 0 to 30, black everywhere else.
Frame ReadFrame(Display* x) {
    Frame frame;
    frame.window = FindWindow(x, "Bresenham Line");
    XWindowAttributes attributes;
    if (frame.window == None || XGetWindowAttributes(x, frame.window, &attributes) == 0) return frame;
    frame.width = attributes.width;
    frame.height = attributes.height;
    if (frame.width != 640 || frame.height != 480) return frame;
    XImage* image = XGetImage(x, frame.window, 0, 0, 640, 480, AllPlanes, ZPixmap);
    if (image == nullptr) return frame;
    frame.wrong = 0;
    for (int py = 0; py < 480; ++py) {
        for (int px = 0; px < 640; ++px) {
            const unsigned long pixel = XGetPixel(image, px, py) & 0xFFFFFF;
            const unsigned long expected = (px <= 30 && py == px / 3) ? 0xFFFFFF : 0;
            if (pixel == expected) continue;
            if (++frame.wrong <= 5) {
                frame.first += " (" + std::to_string(px) + ", " + std::to_string(py) + ")=" + Hex(pixel);
            }
        }
    }
    XDestroyImage(image);
    return frame;
}

std::string Describe(const Frame& frame) {
    if (frame.window == None) return "no viewable window titled \"Bresenham Line\"";
    if (frame.width != 640 || frame.height != 480) {
        return "the window is " + std::to_string(frame.width) + " x " + std::to_string(frame.height);
    }
    if (frame.wrong < 0) return "the window's pixels could not be read";
    return std::to_string(frame.wrong) + " wrong pixels, first:" + frame.first;
}

// Sends the close request that a window manager sends when the user clicks the close button.
void RequestClose(Display* x, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XFlush(x);
}

// Prints a measured time where ctest's output and the test's XML record both keep it.
void Report(const std::string& what, double seconds) {
    std::cout << "[ measured ] " << what << " " << seconds << " s" << std::endl;
    testing::Test::RecordProperty(what, std::to_string(seconds));
}

// The real program on the test's X server, with the environment it would have on a desktop.
class RealWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(server.x, nullptr) << "Xvfb did not start"; }

    // glFree: the program is kept away from GL, so that LeakSanitizer can check its end.
    std::unique_ptr<Process> Launch(std::vector<std::string> env,
                                    const std::vector<std::string>& args = {},
                                    const std::vector<std::string>& wrapper = {},
                                    bool glFree = false) {
        env.insert(env.begin(), {"DISPLAY=" + server.display, "WAYLAND_DISPLAY",
                                 "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"});
#ifdef BRESENHAM_SANITIZED
        // Mesa's GL driver is unloaded before LeakSanitizer looks, so what it keeps is reported
        // from an unknown module that no suppression can name. Leaks are checked where GL stays
        // out, and by valgrind in the plain build.
        env.push_back("LSAN_OPTIONS=suppressions=" SOURCE_DIR "/tests/lsan.supp:print_suppressions=0");
        if (!glFree) env.push_back("ASAN_OPTIONS=detect_leaks=0");
#else
        (void)glFree;
#endif
        std::vector<std::string> argv = wrapper;
        argv.push_back(BRESENHAM_LINE);
        argv.insert(argv.end(), args.begin(), args.end());
        started = Clock::now();
        return std::make_unique<Process>(argv, env);
    }

    // Waits until the window shows exactly the demo's frame; fails the test if it never does.
    Frame WaitForFrame(Process& program, double timeout = kStartTimeout) {
        Frame frame;
        WaitFor(timeout, [&] {
            frame = ReadFrame(server.x);
            return frame.wrong == 0 || !program.Running();
        });
        EXPECT_EQ(frame.wrong, 0) << Describe(frame) << "; program output: " << program.Out();
        return frame;
    }

    // Ends the program through the close button and checks that it exits at once, cleanly.
    void CloseAndExpectCleanExit(Process& program, const Frame& frame, const std::string& label,
                                 double timeout = kCloseTimeout) {
        const auto requested = Clock::now();
        RequestClose(server.x, frame.window);
        ASSERT_TRUE(program.WaitExit(timeout)) << "still running after the close request";
        Report(label + " close-to-exit", SecondsSince(requested));
        EXPECT_EQ(program.status, 0) << program.Err();
        EXPECT_EQ(program.Out(), "");
    }

    XServer server;
    Clock::time_point started;
};

struct Driver {
    const char* name;
    std::vector<std::string> env;  // SDL_RENDER_DRIVER and what goes with it
    bool glFree;
};

void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.name; }

class EveryRenderDriver : public RealWindow, public testing::WithParamInterface<Driver> {};

TEST_P(EveryRenderDriver, ShowsTheLinePixelExactAndClosesWithStatusZero) {
    const Driver& driver = GetParam();
    const auto program = Launch(driver.env, {}, {}, driver.glFree);

    const Frame frame = WaitForFrame(*program);
    ASSERT_EQ(frame.wrong, 0);
    Report(std::string(driver.name) + " launch-to-frame", SecondsSince(started));
    CloseAndExpectCleanExit(*program, frame, driver.name);
}

// The drivers this SDL offers here that take the program's request for an accelerated renderer, and
// the software one, alone and with SDL's window framebuffer kept off GL.
const auto kDrivers = testing::Values(
    Driver{"none_set", {}, false}, Driver{"opengl", {"SDL_RENDER_DRIVER=opengl"}, false},
    Driver{"opengles2", {"SDL_RENDER_DRIVER=opengles2"}, false},
    Driver{"software", {"SDL_RENDER_DRIVER=software"}, false},
    Driver{"software_without_gl",
           {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"}, true});

std::string DriverName(const testing::TestParamInfo<Driver>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Drivers, EveryRenderDriver, kDrivers, DriverName);

#ifndef BRESENHAM_SANITIZED  // valgrind cannot run a program built with AddressSanitizer
class UnderValgrind : public RealWindow, public testing::WithParamInterface<Driver> {};

// The whole life of the program, open, show and close, under memcheck: no error and no byte
// definitely or indirectly lost, but what the suppressions name as the libraries' own.
TEST_P(UnderValgrind, LeaksNothingAndMakesNoMemoryError) {
    const Driver& driver = GetParam();
    const auto program = Launch(driver.env, {},
                                {"valgrind", "--error-exitcode=99", "--leak-check=full",
                                 "--show-leak-kinds=definite,indirect",
                                 "--errors-for-leak-kinds=definite,indirect",
                                 "--keep-debuginfo=yes",
                                 "--suppressions=" SOURCE_DIR "/tests/valgrind.supp"});

    const Frame frame = WaitForFrame(*program, 120);
    ASSERT_EQ(frame.wrong, 0);
    RequestClose(server.x, frame.window);
    ASSERT_TRUE(program->WaitExit(60)) << "still running a minute after the close request";
    EXPECT_EQ(program->status, 0) << program->Err();
    EXPECT_EQ(program->Out(), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, UnderValgrind, kDrivers, DriverName);
#endif

TEST_F(RealWindow, PointerMotionAndKeyPressesLeaveItOpenWithTheFrameUnchanged) {
    const auto program = Launch({});
    const Frame frame = WaitForFrame(*program);
    ASSERT_EQ(frame.wrong, 0);

    int windowX = 0;
    int windowY = 0;
    Window child = 0;
    XTranslateCoordinates(server.x, frame.window, DefaultRootWindow(server.x), 0, 0, &windowX,
                          &windowY, &child);
    for (int step = 0; step < 20; ++step) {
        XTestFakeMotionEvent(server.x, -1, windowX + 30 * step, windowY + 20 * step, CurrentTime);
    }
    for (const int key : {XK_a, XK_Escape, XK_Return, XK_space, XK_q, XK_F4}) {
        const KeyCode code = XKeysymToKeycode(server.x, static_cast<KeySym>(key));
        XTestFakeKeyEvent(server.x, code, True, CurrentTime);
        XTestFakeKeyEvent(server.x, code, False, CurrentTime);
    }
    XSync(server.x, False);

    EXPECT_FALSE(program->WaitExit(0.5)) << "ended with status " << program->status;
    const Frame after = ReadFrame(server.x);
    EXPECT_EQ(after.wrong, 0) << Describe(after);
    CloseAndExpectCleanExit(*program, after, "after-input");
}

class Signals : public RealWindow, public testing::WithParamInterface<int> {};

TEST_P(Signals, EndTheProgramCleanlyLikeTheCloseButton) {
    const auto program = Launch({});
    ASSERT_EQ(WaitForFrame(*program).wrong, 0);

    const auto sent = Clock::now();
    program->Signal(GetParam());
    ASSERT_TRUE(program->WaitExit(kCloseTimeout)) << "still running after the signal";
    Report(std::string(strsignal(GetParam())) + " signal-to-exit", SecondsSince(sent));
    EXPECT_EQ(program->status, 0);
    EXPECT_EQ(program->Out(), "");
}

INSTANTIATE_TEST_SUITE_P(IntAndTerm, Signals, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

TEST_F(RealWindow, JunkArgumentsChangeNothing) {
    const auto program = Launch({}, {"--help", "-x", "", "a b", "--width=1", "\xC3\xA9"});
    const Frame frame = WaitForFrame(*program);
    ASSERT_EQ(frame.wrong, 0);
    CloseAndExpectCleanExit(*program, frame, "junk-arguments");
}

TEST_F(RealWindow, EndsWhenTheXServerGoesAway) {
    const auto program = Launch({});
    ASSERT_EQ(WaitForFrame(*program).wrong, 0);

    server.Stop();

    ASSERT_TRUE(program->WaitExit(10)) << "still running 10 s after the X server went away";
    std::cout << "[ measured ] exit status after losing the X server: " << program->status
              << std::endl;
    RecordProperty("status after losing the X server", program->status);
    EXPECT_NE(program->status, 0);  // it did not close the window, so it must not claim it did
    EXPECT_EQ(program->Out(), "");
}

// What SDL itself says when these steps of the program fail in this environment.
std::string SdlErrorOf(const std::vector<std::string>& env, bool withRenderer) {
    const ChildResult child = RunChild([&](const std::string&) {
        for (const std::string& entry : env) {
            const auto eq = entry.find('=');
            if (eq == std::string::npos) unsetenv(entry.c_str());
            else setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        if (SDL_Init(SDL_INIT_VIDEO) == 0 && withRenderer) {
            SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 640, 480, SDL_WINDOW_SHOWN);
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        }
        std::printf("%s", SDL_GetError());
    });
    return child.out;
}

std::unique_ptr<Process> LaunchWithout(const std::vector<std::string>& env) {
    std::vector<std::string> all{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                 "SDL_RENDER_DRIVER"};
    all.insert(all.end(), env.begin(), env.end());
    return std::make_unique<Process>(std::vector<std::string>{BRESENHAM_LINE}, all);
}

TEST(RealSdlFailure, WithoutAnXServerTheX11DriverFailsInit) {
    const std::vector<std::string> env{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"};
    const std::string text = SdlErrorOf(env, false);
    ASSERT_NE(text, "");
    const auto program = LaunchWithout({"SDL_VIDEODRIVER=x11"});

    ASSERT_TRUE(program->WaitExit(10));
    EXPECT_EQ(program->status, 1);
    EXPECT_EQ(program->Out(), "Error in CSDL::Init : " + text + "\n");
}

TEST(RealSdlFailure, TheDummyVideoDriverHasNoAcceleratedRenderer) {
    const std::vector<std::string> env{"DISPLAY", "SDL_RENDER_DRIVER", "SDL_VIDEODRIVER=dummy"};
    const std::string text = SdlErrorOf(env, true);
    ASSERT_NE(text, "");
    const auto program = LaunchWithout({"SDL_VIDEODRIVER=dummy"});

    ASSERT_TRUE(program->WaitExit(10));
    EXPECT_EQ(program->status, 1);
    EXPECT_EQ(program->Out(), "Error in CSDL::CreateRenderer : " + text + "\n");
}

// CPU seconds the process has used, from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;  // fields 3 to 13
    double user = 0;
    double system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(RealSdlHeadless, DummyDriverWithTheSoftwareRendererRunsUntilSigterm) {
    const auto program = LaunchWithout({"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"});
    // Set-up takes a fraction of this; the rest is the event loop, which polls without pause.
    ASSERT_TRUE(WaitFor(20, [&] { return !program->Running() || CpuSeconds(program->pid) > 0.5; }));
    ASSERT_TRUE(program->Running()) << "ended with " << program->status << ": " << program->Out();

    program->Signal(SIGTERM);
    ASSERT_TRUE(program->WaitExit(kCloseTimeout));
    EXPECT_EQ(program->status, 0) << program->Err();
    EXPECT_EQ(program->Out(), "");
}

}  // namespace
