#pragma once

// What the window tests and the whole-program benchmark share: programs started as child
// processes, an X server of their own (Xvfb), and a look at the program's window through Xlib.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start);

// Polls done every few milliseconds until it holds or the time is up; tells whether it held.
bool WaitFor(double seconds, const std::function<bool()>& done);

// Applies entries to this process's environment: "NAME=value" sets, "NAME" alone removes.
void ApplyEnvironment(const std::vector<std::string>& entries);

// CPU seconds, user and system, that a process has used so far, from /proc.
double CpuSeconds(pid_t pid);

// A child process with its standard output and error in files. Killed when dropped still running.
class Process {
public:
    // env as for ApplyEnvironment; SIGINT and SIGTERM start at their defaults, as from a shell.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Running();
    // Waits up to seconds for the end; tells whether it came.
    bool WaitExit(double seconds);
    void Signal(int sig);
    std::string Out() const;
    std::string Err() const;

    pid_t pid = -1;
    int status = -1;  // exit status, or 128 + the signal that ended it

private:
    std::string dir;
    bool ended = false;
};

// An Xvfb of its own on a free display, 1024 x 768 at 24 bits, no window manager, and a
// connection to it that ignores X errors (windows come and go while they are looked at).
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Closes the connection and ends the server.
    void Stop();

    std::string display;  // ":N"
    Display* x = nullptr;  // null when the server did not start

private:
    pid_t pid = -1;
};

// What the X server shows of the viewable top-level window titled "Bresenham Line".
struct Frame {
    Window window = 0;  // None when there is no such window
    int width = 0;
    int height = 0;
    int wrong = -1;     // pixels that differ from the demo's frame; -1 when none could be read
    std::string first;  // the first few of them
};

// Reads the window back from the X server and compares all of its pixels with the demo's frame:
// white at (x, x / 3) for x = 0 to 30, black everywhere else. The window is looked up anew on each
// call: SDL may re-create it while it sets up a renderer.
Frame ReadFrame(Display* x);

// Says what is wrong with a frame, for a failure message.
std::string Describe(const Frame& frame);

// Sends the close request that a window manager sends when the user clicks the close button.
void RequestClose(Display* x, Window window);
