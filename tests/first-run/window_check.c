// SPDX-License-Identifier: Zlib
// The window of a program started by someone else, as a user sees it on an X server without a
// window manager: scripts/test-first-run runs the README's scripts/run in a brand-new Debian root
// and this on the X server the program shows on. It waits for the top-level window with the
// program's title, then for its frame to be exactly the line (pixel (x, x / 3) white for
// x = 0 ... 30, every other pixel black, at 640 x 480), and then asks the window to close as a
// window manager does (WM_DELETE_WINDOW). Whether the program then ends with status 0 is for the
// script, which started it, to see. The title and the frame are cmake/window.cmake's, given as
// macros where it is built: cc $(window_c_defines) with scripts/identity.sh.
// usage: window_check SECONDS_FOR_THE_WINDOW   (DISPLAY names the server)
// Exits 0 once the exact frame was seen and the close asked; 1 when the window did not come in
// time or its frame was still wrong 30 s after it showed, saying what it saw; 2 on bad usage.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifndef WINDOW_TITLE
#error "built without the window's definition: cc $(window_c_defines) (scripts/identity.sh)"
#endif

enum { kWidth = FRAME_WIDTH, kHeight = FRAME_HEIGHT, kLinePixels = FRAME_LINE_LAST_X + 1 };
static const char kTitle[] = WINDOW_TITLE;

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void Pause(void) {
    const struct timespec tenth = {0, 100 * 1000 * 1000};
    nanosleep(&tenth, NULL);
}

// The root's child titled kTitle and mapped, or None.
static Window FindWindow(Display* display) {
    Window root_return, parent, *children = NULL, found = None;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count))
        return None;
    for (unsigned i = 0; i < count && found == None; i++) {
        char* name = NULL;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && strcmp(name, kTitle) == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

// How many pixels of the window differ from the frame; the first one in *first. -1 when the window
// cannot be read or is not of the frame's size.
static long WrongPixels(Display* display, Window window, char* first, size_t size) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return -1;
    if (attributes.width != kWidth || attributes.height != kHeight) {
        snprintf(first, size, "the window is %d x %d", attributes.width, attributes.height);
        return -1;
    }
    XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return -1;
    long wrong = 0;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
            const int onLine = x < kLinePixels && y == x / FRAME_LINE_RUN;
            const unsigned long expected = onLine ? FRAME_LINE_COLOUR : FRAME_BACKGROUND;
            if (pixel != expected) {
                if (wrong++ == 0)
                    snprintf(first, size, "(%d, %d) is #%06lx, not #%06lx", x, y, pixel, expected);
            }
        }
    }
    XDestroyImage(image);
    return wrong;
}

static void AskToClose(Display* display, Window window) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

int main(int argc, char** argv) {
    if (argc != 2 || atof(argv[1]) <= 0) {
        fprintf(stderr, "usage: window_check SECONDS_FOR_THE_WINDOW\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "window_check: cannot open the display\n");
        return 1;
    }
    const double deadline = Now() + atof(argv[1]);
    Window window = None;
    while ((window = FindWindow(display)) == None) {
        if (Now() > deadline) {
            fprintf(stderr, "window_check: no window titled \"%s\" in %s s\n", kTitle, argv[1]);
            return 1;
        }
        Pause();
    }
    const double shown = Now();
    char first[128] = "the window could not be read";
    long wrong;
    while ((wrong = WrongPixels(display, window, first, sizeof first)) != 0) {
        if (Now() > shown + 30) {
            fprintf(stderr,
                    "window_check: after 30 s the frame still differs: %ld wrong pixels, "
                    "first %s\n",
                    wrong, first);
            return 1;
        }
        Pause();
    }
    printf(
        "window_check: the window showed %d pixels #%06x at (x, x / %d) and %d of #%06x, "
        "%.1f s after it was found\n",
        kLinePixels, FRAME_LINE_COLOUR, FRAME_LINE_RUN, kWidth * kHeight - kLinePixels,
        FRAME_BACKGROUND, Now() - shown);
    AskToClose(display, window);
    XCloseDisplay(display);
    return 0;
}
