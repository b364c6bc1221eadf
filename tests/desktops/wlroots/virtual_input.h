// SPDX-License-Identifier: Zlib
#pragma once

// The tests' pointer and keyboard for a wlroots compositor of theirs (wayland_input.cpp), as a
// process that lives as long as this: the devices are made as it starts, and each Play hands it a
// user's input to play, in the tests' language of input actions (tests/support/user_input.h).

#include <array>
#include <string>
#include <vector>

#include "tests/support/process.h"

class VirtualInput {
public:
    // tool: wayland_input's path; width x height: the output's pixels, in which the pointer's
    // positions are given; env: the compositor's client environment.
    VirtualInput(const std::string& tool, int width, int height,
                 const std::vector<std::string>& env);
    // Ends its input, and with it the tool.
    ~VirtualInput();
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;

    // Waits until the compositor has the devices; false, with what the tool said in why, where
    // they were not made within 10 s.
    bool Ready(std::string& why);
    // Plays the actions and waits until the compositor has taken them all; false as for Ready.
    bool Play(const std::vector<std::string>& actions, std::string& why);

private:
    bool WaitForOutput(const std::string& expected, std::string& why);

    // The two ends of the tool's standard input, the tests' first: a pair of sockets, so that a
    // write after the tool's end fails rather than raise SIGPIPE.
    std::array<int, 2> ends;
    Process process;
    std::string said;  // what it is to have printed once the last request is answered
};
