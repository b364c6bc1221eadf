// SPDX-License-Identifier: Zlib
// The tests' pointer and keyboard for a wlroots compositor, as a process of their own.

#include "tests/wayland/virtual_input.h"

#include <linux/input-event-codes.h>

#include <csignal>

// Runs the input tool as a child process, asks for a round of input with a signal and reads the
// answer from its printed output. The text expected so far accumulates in said, so each wait
// compares the whole output, not just the newest line.
VirtualInput::VirtualInput(const std::string& tool, const std::vector<std::string>& actions,
                           const std::vector<std::string>& env)
    : process(
          [&] {
              std::vector<std::string> argv{tool};
              argv.insert(argv.end(), actions.begin(), actions.end());
              return argv;
          }(),
          env),
      said("ready\n") {}

bool VirtualInput::WaitForOutput(const std::string& expected, std::string& why) {
    // The wait also stops when the process ends, so an early failure is reported without using up
    // the 10 s.
    const bool answered =
        WaitFor(10, [&] { return process.Out() == expected || !process.Running(); });
    if (answered && process.Out() == expected) return true;
    why = "the virtual pointer and keyboard said \"" + process.Out() + process.Err() + "\"" +
          (process.Running() ? ", running" : ", ended");
    return false;
}

bool VirtualInput::Ready(std::string& why) { return WaitForOutput(said, why); }

bool VirtualInput::Play(std::string& why) {
    // The tool blocks SIGUSR1 before it prints "ready"; sent earlier, the signal could end it.
    if (!Ready(why)) return false;
    process.Signal(SIGUSR1);
    // After two plays the expected output is "ready\ndone\ndone\n".
    said += "done\n";
    return WaitForOutput(said, why);
}

std::vector<std::string> InputActions() {
    std::vector<std::string> actions;
    for (const char* move :
         {"move:10,10", "move:320,240", "move:639,479", "move:200,100", "move:1000,750"}) {
        actions.emplace_back(move);
    }
    for (const int key : {KEY_A, KEY_ESC, KEY_ENTER, KEY_SPACE, KEY_Q, KEY_F4}) {
        // KEY_A, for example, becomes "key:30".
        actions.push_back("key:" + std::to_string(key));
    }
    return actions;
}
