// SPDX-License-Identifier: Zlib
// The tests' pointer and keyboard for a wlroots compositor, as a process of their own.

#include "tests/desktops/wlroots/virtual_input.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected pair of sockets, both closed on exec; -1 each where none could be made.
std::array<int, 2> SocketPair() {
    std::array<int, 2> ends{-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) return {-1, -1};
    return ends;
}

}  // namespace

// The tool's end becomes its standard input, which the copy (dup2) keeps open across the exec.
VirtualInput::VirtualInput(const std::string& tool, int width, int height,
                           const std::vector<std::string>& env)
    : ends(SocketPair()),
      process([&] {
          if (ends[1] < 0 || dup2(ends[1], 0) < 0) _exit(126);
          ApplyEnvironment(env);
          const std::string w = std::to_string(width);
          const std::string h = std::to_string(height);
          execlp(tool.c_str(), tool.c_str(), w.c_str(), h.c_str(), nullptr);
          _exit(127);
      }),
      said("ready\n") {
    if (ends[1] >= 0) close(ends[1]);
}

VirtualInput::~VirtualInput() {
    if (ends[0] >= 0) close(ends[0]);
    process.WaitExit(1);  // killed as it is dropped if still there
}

bool VirtualInput::WaitForOutput(const std::string& expected, std::string& why) {
    const bool answered =
        WaitFor(10, [&] { return process.Out() == expected || !process.Running(); });
    if (answered && process.Out() == expected) return true;
    why = "the virtual pointer and keyboard said \"" + process.Out() + process.Err() + "\"" +
          (process.Running() ? ", running" : ", ended");
    return false;
}

bool VirtualInput::Ready(std::string& why) { return WaitForOutput(said, why); }

bool VirtualInput::Play(const std::vector<std::string>& actions, std::string& why) {
    if (!Ready(why)) return false;
    std::string line;
    for (const std::string& action : actions) line += (line.empty() ? "" : " ") + action;
    line += "\n";
    for (size_t sent = 0; sent < line.size();) {
        const ssize_t n = send(ends[0], line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            why =
                "the virtual pointer and keyboard took no input: " + process.Out() + process.Err();
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    said += "done\n";
    return WaitForOutput(said, why);
}
