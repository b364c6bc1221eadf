// SPDX-License-Identifier: Zlib
// Xvfb started on a free display and stopped, and what Xlib shows of a window there.

#include "tests/desktops/x11/xsession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "tests/support/child.h"
#include "tests/support/title_bar.h"
#include "tests/support/user_input.h"

namespace {

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

XServer::XServer() {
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
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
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

XServer::~XServer() { Stop(); }

void XServer::Stop() {
    if (x != nullptr) XCloseDisplay(x);
    x = nullptr;
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

namespace {

// The first viewable window under parent that has a title and that wanted takes (given it and its
// title), or None; its title in title. Without a window manager a client's window is a child of the
// root; a window manager puts it in a frame of its own.
Window FindUnder(Display* x, Window parent, const std::function<bool(Window, const char*)>& wanted,
                 std::string* title) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, parent, &root, &up, &children, &count) == 0) return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(x, children[i], &name) != 0 && name != nullptr &&
            wanted(children[i], name) && XGetWindowAttributes(x, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            found = children[i];
            *title = name;
        }
        if (name != nullptr) XFree(name);
        if (found == None) found = FindUnder(x, children[i], wanted, title);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The process that made a window, as it says in _NET_WM_PID (SDL's X11 driver sets it); 0 where
// unsaid.
unsigned long PidOf(Display* x, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                       &type, &format, &items, &after, &data);
    unsigned long pid = 0;
    if (data != nullptr && format == 32 && items == 1) {
        std::memcpy(&pid, data, sizeof pid);  // Xlib keeps 32-bit items as longs
    }
    if (data != nullptr) XFree(data);
    return pid;
}

}  // namespace

Window FindWindow(Display* x, const char* title) {
    std::string found;
    return FindUnder(
        x, DefaultRootWindow(x),
        [title](Window, const char* name) { return std::strcmp(name, title) == 0; }, &found);
}

std::optional<std::string> TitleOfWindowOf(Display* x, pid_t pid) {
    std::string title;
    const Window window = FindUnder(
        x, DefaultRootWindow(x),
        [x, pid](Window w, const char*) { return PidOf(x, w) == static_cast<unsigned long>(pid); },
        &title);
    if (window == None) return std::nullopt;
    return title;
}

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

namespace {

Atom AtomOf(Display* x, const char* name) { return XInternAtom(x, name, False); }

// A client message about window to the root, where the window manager listens for requests.
void SendToRoot(Display* x, Window window, const char* type, long l0, long l1, long l2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomOf(x, type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(x);
}

bool HasProperty(Display* x, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x, window, AtomOf(x, name), 0, 1, False, AnyPropertyType, &type, &format,
                       &items, &after, &data);
    if (data != nullptr) XFree(data);
    return type != None;
}

// Whether the window manager manages new windows yet: it names itself on the root before it does,
// and a map request that comes in between is lost, so a probe window is mapped until the window
// manager gives it a state.
bool ManagesNewWindows(Display* x, Process& windowManager, double seconds) {
    const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    const bool managed = WaitFor(seconds, [&] {
        if (!HasProperty(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK")) {
            XSync(x, False);
            return false;
        }
        XMapWindow(x, probe);
        XSync(x, False);
        return HasProperty(x, probe, "WM_STATE") || !windowManager.Running();
    });
    XDestroyWindow(x, probe);
    XSync(x, False);
    return managed;
}

// The top-level window that holds window: the window manager's frame around it, or itself.
Window TopLevel(Display* x, Window window) {
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x, window, &root, &parent, &children, &count) == 0) return window;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == None) return window;
        window = parent;
    }
}

Rect OnRoot(Display* x, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, window, &attributes) == 0) return {};
    Rect rect{0, 0, attributes.width, attributes.height};
    RootPosition(x, window, rect.x, rect.y);
    return rect;
}

// Sends SIGTERM to a process, waits for its end, and kills it where it does not come; tells
// whether it had to be killed.
bool Ended(std::unique_ptr<Process>& process) {
    if (process == nullptr) return false;
    process->Signal(SIGTERM);
    const bool ended = process->WaitExit(10);
    process.reset();  // killed if it is still there
    return !ended;
}

}  // namespace

namespace {

// The window manager's command, and what it is called in messages.
struct ManagerCommand {
    std::vector<std::string> argv;
    const char* name;
};

ManagerCommand CommandOf(WindowManager manager) {
    switch (manager) {
        case WindowManager::kKWin:
            return {{"dbus-run-session", "--", "kwin_x11"}, "KWin (kwin_x11, compositor off)"};
        case WindowManager::kXfwm:
            return {{"dbus-run-session", "--", "xfwm4"}, "xfwm4"};
        default:
            return {{"openbox", "--sm-disable"}, "openbox"};
    }
}

// Seconds a window manager may take to manage new windows: KWin and xfwm4 start a session of
// D-Bus services and a compositor first.
constexpr double kManagerStartTimeout = 30;

}  // namespace

XvfbDesktop::XvfbDesktop(WindowManager wanted) : manager(wanted) {
    if (server.x == nullptr) {
        error = "Xvfb did not start";
        return;
    }
    if (manager == WindowManager::kNone) return;
    std::vector<std::string> env{"DISPLAY=" + server.display};
    if (manager == WindowManager::kKWin || manager == WindowManager::kXfwm) {
        // Settings, caches and runtime files of its own, away from the user's and from the other
        // tests' desktops running beside it; no accessibility bus, which would outlive it.
        home = std::make_unique<TemporaryFolder>("wm");
        const std::string runtime = home->Path() + "/runtime";
        mkdir(runtime.c_str(), 0700);
        env.insert(env.end(), {"XDG_CONFIG_HOME=" + home->Path(), "XDG_CACHE_HOME=" + home->Path(),
                               "XDG_DATA_HOME=" + home->Path(), "XDG_RUNTIME_DIR=" + runtime,
                               "NO_AT_BRIDGE=1", "DBUS_SESSION_BUS_ADDRESS"});
    }
    // KWin's compositor on Xvfb (OpenGL on Mesa's llvmpipe) now and then never shows what a
    // window drew once: of 20 starts each, the program's window stayed black in 2 and the bare-SDL
    // baseline's in none, and in none of 20 with the compositor off.
    if (manager == WindowManager::kKWin) env.emplace_back("KWIN_COMPOSE=N");
    const ManagerCommand command = CommandOf(manager);
    windowManager = std::make_unique<Process>(command.argv, env);
    if (!ManagesNewWindows(server.x, *windowManager, kManagerStartTimeout) ||
        !windowManager->Running()) {
        error = std::string(command.name) + " did not start: " + State();
        return;
    }
    if (manager != WindowManager::kOpenboxAndCompositor) return;
    compositor = std::make_unique<Process>(std::vector<std::string>{"xcompmgr"}, env);
    // A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
    const bool owns = WaitFor(10, [&] {
        return XGetSelectionOwner(server.x, AtomOf(server.x, "_NET_WM_CM_S0")) != None ||
               !compositor->Running();
    });
    if (!owns || !compositor->Running()) error = "xcompmgr did not start: " + State();
}

std::string XvfbDesktop::Name() const {
    switch (manager) {
        case WindowManager::kNone:
            return "Xvfb";
        case WindowManager::kOpenbox:
            return "openbox on Xvfb";
        case WindowManager::kOpenboxAndCompositor:
            return "openbox and xcompmgr on Xvfb";
        case WindowManager::kKWin:
        case WindowManager::kXfwm:
            return std::string(CommandOf(manager).name) + " on Xvfb";
    }
    return "Xvfb";
}

std::vector<std::string> XvfbDesktop::ClientEnv() const {
    return {"DISPLAY=" + server.display, "WAYLAND_DISPLAY"};
}

std::vector<std::string> XvfbDesktop::Command(std::vector<std::string> argv) const {
    return Emulated(argv);
}

PlacedWindow XvfbDesktop::Find(const Process& program) {
    PlacedWindow placed;
    if (server.x == nullptr) return placed;
    const Window window = FindWindow(server.x, kWindowTitle);
    if (window == None) {
        placed.otherTitle = TitleOfWindowOf(server.x, program.pid);
        return placed;
    }
    placed.content = OnRoot(server.x, window);
    if (placed.content.width == 0) return placed;
    placed.found = true;
    placed.id = window;
    placed.frame = OnRoot(server.x, TopLevel(server.x, window));
    placed.unitsWidth = placed.content.width;
    placed.unitsHeight = placed.content.height;
    return placed;
}

Picture XvfbDesktop::Capture(const Rect& area) {
    Picture picture;
    if (server.x == nullptr) {
        picture.error = "no X server";
        return picture;
    }
    const int screen = DefaultScreen(server.x);
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, DisplayWidth(server.x, screen));
    const int bottom = std::min(area.y + area.height, DisplayHeight(server.x, screen));
    XImage* image = right > left && bottom > top
                        ? XGetImage(server.x, DefaultRootWindow(server.x), left, top,
                                    static_cast<unsigned>(right - left),
                                    static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap)
                        : nullptr;
    if (image == nullptr) {
        picture.error = "the screen's pixels could not be read at " + std::to_string(area.x) +
                        ", " + std::to_string(area.y);
        return picture;
    }
    picture.width = right - left;
    picture.height = bottom - top;
    picture.pixels.reserve(static_cast<size_t>(picture.width) *
                           static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            picture.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        }
    }
    XDestroyImage(image);
    return picture;
}

bool XvfbDesktop::Close(const Process&, const PlacedWindow& window) {
    if (server.x == nullptr || !window.found) return false;
    RequestClose(server.x, static_cast<Window>(window.id));
    return true;
}

std::vector<std::string> XvfbDesktop::Stop() {
    std::vector<std::string> killed;
    if (compositor != nullptr) {
        const std::string entry = std::to_string(compositor->pid) + " xcompmgr";
        if (Ended(compositor)) killed.push_back(entry);
    }
    if (windowManager != nullptr) {
        // A session's window manager and the services its bus started end with a SIGTERM each,
        // and the session with them.
        if (windowManager->Running()) {
            const std::set<pid_t> now = Descendants({windowManager->pid});
            helpers.insert(now.begin(), now.end());
        }
        const std::vector<std::string> helpersKilled = StopByPid(helpers);
        killed.insert(killed.end(), helpersKilled.begin(), helpersKilled.end());
        const std::string entry =
            std::to_string(windowManager->pid) + " " + CommandOf(manager).argv.front();
        if (Ended(windowManager)) killed.push_back(entry);
    }
    server.Stop();
    return killed;
}

bool XvfbDesktop::EndDisplay() {
    if (windowManager != nullptr && windowManager->Running()) {
        helpers = Descendants({windowManager->pid});
    }
    if (server.x == nullptr) return false;
    server.Stop();
    return true;
}

Clock::time_point XvfbDesktop::Click(int rootX, int rootY) {
    XTestFakeMotionEvent(server.x, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(server.x, 1, True, CurrentTime);
    XTestFakeButtonEvent(server.x, 1, False, CurrentTime);
    XSync(server.x, False);
    return Clock::now();
}

bool XvfbDesktop::PlayInput(const PlacedWindow& window, std::string& why) {
    if (server.x == nullptr) {
        why = "no X server";
        return false;
    }
    Display* x = server.x;
    InputDevices devices;
    devices.move = [x](double atX, double atY) {
        XTestFakeMotionEvent(x, -1, static_cast<int>(atX), static_cast<int>(atY), CurrentTime);
        return true;
    };
    devices.button = [x](bool pressed) {
        XTestFakeButtonEvent(x, 1, pressed, CurrentTime);
        return true;
    };
    devices.key = [x, &why](unsigned code) {
        const UserKey* key = nullptr;
        for (const UserKey& k : kUserKeys) {
            if (k.code == code) key = &k;
        }
        const KeyCode keycode =
            key != nullptr ? XKeysymToKeycode(x, XStringToKeysym(key->keysym)) : 0;
        if (keycode == 0) {
            why = "no X key for the input code " + std::to_string(code);
            return false;
        }
        XTestFakeKeyEvent(x, keycode, True, CurrentTime);
        XTestFakeKeyEvent(x, keycode, False, CurrentTime);
        return true;
    };
    devices.pause = [x](unsigned milliseconds) {
        XSync(x, False);
        usleep(milliseconds * 1000U);
    };
    const Rect& c = window.content;
    const int awayX = c.x + c.width + 100 < 1024 ? c.x + c.width + 100 : 5;
    const bool played =
        PlayWords(UserInputOver(c.x, c.y, c.width, c.height, awayX, 760), devices, why);
    XSync(x, False);
    return played;
}

bool XvfbDesktop::ClickCloseButton(const PlacedWindow& window, Clock::time_point& clicked,
                                   std::string& why) {
    int rootX = 0;
    int rootY = 0;
    if (!FindCloseButton(*this, window, rootX, rootY, why)) return false;
    clicked = Click(rootX, rootY);
    return true;
}

std::string XvfbDesktop::State() {
    std::string state;
    for (Process* process : {windowManager.get(), compositor.get()}) {
        if (process == nullptr) continue;
        const bool isManager = process == windowManager.get();
        state += std::string(isManager ? CommandOf(manager).name : "xcompmgr") +
                 (process->Running() ? " runs" : " ended") + ", printed: " + process->Out() +
                 process->Err() + "; ";
    }
    return state;
}

// Source 2: the request comes from a pager or task bar, on behalf of the user.
void AskToActivate(Display* x, Window window) {
    SendToRoot(x, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
}

// Flags: x and y are given (bits 8 and 9), from a pager (bit 13), with the window's own gravity.
void AskToMove(Display* x, Window window, int rootX, int rootY) {
    SendToRoot(x, window, "_NET_MOVERESIZE_WINDOW", (1L << 8) | (1L << 9) | (2L << 12), rootX,
               rootY);
}

void AskToClose(Display* x, Window window) {
    SendToRoot(x, window, "_NET_CLOSE_WINDOW", CurrentTime, 2, 0);
}

void RootPosition(Display* x, Window window, int& rootX, int& rootY) {
    Window child = 0;
    rootX = rootY = -1;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
}
