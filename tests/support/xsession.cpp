// SPDX-License-Identifier: Zlib
// Xvfb started on a free display and stopped, and what Xlib shows of a window there.

#include "tests/support/xsession.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Runs an X server with optional desktop programs for the tests, and looks at and steers windows
// there through Xlib. XServer supplies the display name that Desktop hands to its processes, and
// the connection that the other functions take. This handler replaces Xlib's default, which ends
// the process on an X error; a request about a window that has just gone therefore merely fails,
// and callers must go by return values or by what they set beforehand. Desktop starts its programs
// one after the other, as the compositor waits for a working window manager.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// With -displayfd Xvfb picks a free display itself and writes its number to the pipe once it
// accepts connections, so one read both waits for the server and learns its name. If nothing
// arrives within 10 seconds, x stays null, but pid is kept for Stop to end the child.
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
        // Reached only when execlp fails. Unlike exit, _exit runs none of the exit handlers and
        // flushes none of the stdio buffers that the child inherited from the test.
        _exit(127);
    }
    // The parent must drop its copy of the write end: otherwise an Xvfb that dies early would not
    // close the pipe, and the poll would last its full 10 seconds.
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    char number[16] = {};
    // One byte is held back so that number stays terminated. "99" and a newline become ":99",
    // since atoi stops at the newline.
    if (poll(&ready, 1, 10000) == 1 && read(fds[0], number, sizeof number - 1) > 0) {
        display = ":" + std::to_string(std::atoi(number));
        x = XOpenDisplay(display.c_str());
    }
    close(fds[0]);
}

XServer::~XServer() { Stop(); }

void XServer::Stop() {
    // The connection goes first, because Xlib by default ends the process when it finds its server
    // gone.
    if (x != nullptr) XCloseDisplay(x);
    x = nullptr;
    // Together with the resets, this lets the destructor run after an explicit Stop. It also keeps
    // kill from getting -1, which would signal every process the user may signal.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

namespace {

// The viewable window with this title under parent, or None. Without a window manager it is a
// child of the root; a window manager puts it in a frame of its own.
Window FindUnder(Display* x, Window parent, const char* title) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, parent, &root, &up, &children, &count) == 0) return None;
    Window found = None;
    // Depth first: a child is tested before its own subtree, and the search ends at the first
    // match.
    for (unsigned i = 0; i < count && found == None; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(x, children[i], &name) != 0 && name != nullptr &&
            std::strcmp(name, title) == 0 &&
            XGetWindowAttributes(x, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            found = children[i];
        }
        if (name != nullptr) XFree(name);
        if (found == None) found = FindUnder(x, children[i], title);
    }
    if (children != nullptr) XFree(children);
    return found;
}

std::string Hex(unsigned long value) {
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

}  // namespace

Window FindWindow(Display* x, const char* title) {
    return FindUnder(x, DefaultRootWindow(x), title);
}

Frame ReadFrame(Display* x) {
    Frame frame;
    frame.window = FindWindow(x, "Bresenham Line");
    XWindowAttributes attributes;
    if (frame.window == None || XGetWindowAttributes(x, frame.window, &attributes) == 0)
        return frame;
    frame.width = attributes.width;
    frame.height = attributes.height;
    // XGetImage fails if the area reaches outside the window, so another size returns here with
    // wrong still -1.
    if (frame.width != 640 || frame.height != 480) return frame;
    XImage* image = XGetImage(x, frame.window, 0, 0, 640, 480, AllPlanes, ZPixmap);
    if (image == nullptr) return frame;
    // From here on wrong is a count, no longer the mark for unread pixels.
    frame.wrong = 0;
    for (int py = 0; py < 480; ++py) {
        for (int px = 0; px < 640; ++px) {
            const unsigned long pixel = XGetPixel(image, px, py) & 0xFFFFFF;
            // Integer division puts three columns on a row: x = 3, 4 and 5 are white at y = 1, and
            // the line ends at (30, 10).
            const unsigned long expected = (px <= 30 && py == px / 3) ? 0xFFFFFF : 0;
            frame.lit += pixel != 0 ? 1 : 0;
            if (pixel == expected) continue;
            // Every wrong pixel is counted, but only five are spelled out, to keep the message
            // short.
            if (++frame.wrong <= 5) {
                frame.first +=
                    " (" + std::to_string(px) + ", " + std::to_string(py) + ")=" + Hex(pixel);
            }
        }
    }
    XDestroyImage(image);
    return frame;
}

std::string Describe(const Frame& frame) {
    if (frame.window == None) return "no viewable window titled \"Bresenham Line\"";
    if (frame.width != 640 || frame.height != 480) {
        return "the window is " + std::to_string(frame.width) + " x " +
               std::to_string(frame.height);
    }
    if (frame.wrong < 0) return "the window's pixels could not be read";
    return std::to_string(frame.wrong) + " wrong pixels, first:" + frame.first;
}

bool Drawn(const Frame& frame) {
    // Up to 76800 of the 307200 pixels may be wrong; the lower bound rules out a frame that was
    // never read.
    return frame.wrong >= 0 && frame.wrong <= 640 * 480 / 4 && frame.lit > 0;
}

void RequestClose(Display* x, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, so no window manager is needed.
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
    // The type stays None when the window lacks the property or the request fails, so the value
    // itself does not matter.
    return type != None;
}

// Whether the window manager manages new windows yet: it names itself on the root before it does,
// and a map request that comes in between is lost, so a probe window is mapped until the window
// manager gives it a state.
bool ManagesNewWindows(Display* x, Process& windowManager) {
    const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    // The wait also succeeds once the window manager has ended, to give up early; the caller must
    // therefore ask again whether it runs.
    const bool managed = WaitFor(10, [&] {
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

}  // namespace

// ready stays false without a connection, and the compositor is started only after the window
// manager has taken the probe.
Desktop::Desktop(const XServer& server, bool withCompositor) {
    if (server.x == nullptr) return;
    const std::vector<std::string> env{"DISPLAY=" + server.display};
    windowManager =
        std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"}, env);
    ready = ManagesNewWindows(server.x, *windowManager) && windowManager->Running();
    if (!ready || !withCompositor) return;
    compositor = std::make_unique<Process>(std::vector<std::string>{"xcompmgr"}, env);
    // A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
    ready = WaitFor(10,
                    [&] {
                        return XGetSelectionOwner(server.x, AtomOf(server.x, "_NET_WM_CM_S0")) !=
                                   None ||
                               !compositor->Running();
                    }) &&
            compositor->Running();
}

std::string Desktop::State() {
    std::string state;
    for (Process* process : {windowManager.get(), compositor.get()}) {
        // A program that was not asked for, or never started, has a null pointer here and is left
        // out.
        if (process == nullptr) continue;
        state += std::string(process == windowManager.get() ? "openbox" : "xcompmgr") +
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
    // The flags add up to 0x2300. The bits for width and height are clear, so the window keeps its
    // size.
    SendToRoot(x, window, "_NET_MOVERESIZE_WINDOW", (1L << 8) | (1L << 9) | (2L << 12), rootX,
               rootY);
}

void AskToClose(Display* x, Window window) {
    // Here the time comes before the source, the reverse of _NET_ACTIVE_WINDOW.
    SendToRoot(x, window, "_NET_CLOSE_WINDOW", CurrentTime, 2, 0);
}

void RootPosition(Display* x, Window window, int& rootX, int& rootY) {
    Window child = 0;
    // Set beforehand, so that a failed request does not leave the caller's old values looking like
    // an answer.
    rootX = rootY = -1;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
}
