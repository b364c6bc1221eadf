// SPDX-License-Identifier: Zlib
#pragma once

// Runs code that may end the process (the facade's fatal report) or a whole program in a child
// process, and tells what it printed, how it ended and which SDL functions of the stand-in it
// called.

#include <functional>
#include <string>
#include <vector>

struct ChildResult {
    int status = -1;  // exit status, or 128 + the signal number when a signal ended it
    std::string out;  // standard output
    std::string err;  // standard error
    std::vector<std::string> calls;  // the stand-in's record of SDL calls in the child
};

// How long a child of RunChild or RunProgram may run: one still running then is killed (status
// 128 + 9).
constexpr double kChildSeconds = 20;

// body runs in a forked child and is handed the path of a file whose lines become calls (the
// stand-in writes there after fake::TraceTo). If body returns, the child exits with status 0. On
// Windows the child is this test program run again up to the same call (child_windows.cpp).
ChildResult RunChild(const std::function<void(const std::string& trace)>& body);

// Runs an executable with these arguments and extra environment entries (as for ApplyEnvironment),
// as a Process. A program built on the stand-in records its SDL
// calls into the result.
ChildResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});

// Where there is fork (launcher.cpp). The words before a program of this build on a command line
// that starts it: in a cross build the emulator that runs the tests, with its options (qemu's user
// mode, which the build names as CMake's emulator); none in a native build.
const std::vector<std::string>& Launcher();

// The command line that starts a program of this build: argv behind the launcher. The emulator
// does not search the PATH, so there a name without a slash is first found on path (this
// process's PATH when null), as execvp would find it.
std::vector<std::string> Emulated(std::vector<std::string> argv, const char* path = nullptr);

// How many times longer a bound that only catches a hang is where programs run under the
// emulator: it runs each several times slower than this machine's CPU, and many more on a loaded
// machine (a sanitized close under qemu took 0.34 s beside two busy loops on two cores, where the
// bound is 1 s). The times that measure the program are compared with the bare-SDL baseline's
// under the same emulator instead.
constexpr double kEmulatedHangScale = 10;

// seconds, or kEmulatedHangScale times as long where there is a launcher.
double HangBound(double seconds);

// What a process's /proc/PID/cmdline holds of the program's own command line: what follows the
// launcher's words, which must come first, byte for byte; empty where they do not.
std::string ProgramsOwnPart(const std::string& cmdline);
