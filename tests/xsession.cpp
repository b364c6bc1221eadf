/*
 * Runs a private Xvfb server for a test and looks at the program's window on it through Xlib. The
 * constructor starts the server and connects to the display number it reports; Stop ends both.
 * ReadFrame finds the window by title and compares its pixels with the expected line, Describe
 * turns the resulting Frame into a failure message, and RequestClose asks the window to close.
 */
#include "tests/xsession.h"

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

// Xlib's default handler ends the process on a protocol error. With this one, a window that
// vanishes between two requests only makes the call report failure, which the callers check.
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
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, an Xvfb that dies early hangs up the pipe,
    // so the read returns 0 at once instead of the poll waiting its full 10 seconds.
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

// The connection closes before the server is killed, since Xlib exits the process when it loses
// its server. Resetting both members makes a second call, such as the destructor's, do nothing.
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

// The viewable top-level window with this title, or None. Without a window manager it is a child
// of the root.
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

std::string Hex(unsigned long value) {
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

}  // namespace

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
    // Set only once an image is in hand: Describe takes a negative count as pixels that could not
    // be read.
    frame.wrong = 0;
    for (int py = 0; py < 480; ++py) {
        for (int px = 0; px < 640; ++px) {
            const unsigned long pixel = XGetPixel(image, px, py) & 0xFFFFFF;
            // White runs from (0, 0) to (30, 10), three pixels to a row: x = 7 gives y = 2.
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

void RequestClose(Display* x, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    // Sends the buffered request without waiting for the program to act on it.
    XFlush(x);
}
