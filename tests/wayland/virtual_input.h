// SPDX-License-Identifier: Zlib
#pragma once

// The tests' pointer and keyboard for a wlroots compositor of theirs (wayland_input.cpp), as a
// process that lives as long as this: the devices are made as it starts, and its actions are
// played on each Play.

#include <string>
#include <vector>

#include "tests/support/process.h"

class VirtualInput {
public:
    // tool: wayland_input's path; actions as wayland_input takes them; env: the compositor's
    // client environment.
    VirtualInput(const std::string& tool, const std::vector<std::string>& actions,
                 const std::vector<std::string>& env);

    // Waits until the compositor has the devices; false, with what the tool said in why, where
    // they were not made within 10 s.
    bool Ready(std::string& why);
    // Plays the actions and waits until the compositor has taken them all; false as for Ready.
    bool Play(std::string& why);

private:
    bool WaitForOutput(const std::string& expected, std::string& why);

    Process process;
    std::string said;  // what it is to have printed once the last request is answered
};

// Pointer motion over a 640 x 480 window at the output's top-left corner, across its last pixel
// and off it, then key presses, among them those that close windows elsewhere. It ends off the
// window and the captured part, where a compositor may draw the cursor.
std::vector<std::string> InputActions();
