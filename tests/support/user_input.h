// SPDX-License-Identifier: Zlib
#pragma once

// A user's input as the tests play it on a desktop: one language of actions, a word each, which the
// tests write and every tool that plays them parses (wayland_input for wlroots compositors,
// kwin_client for KWin; X11 and GNOME's shell play them from the test itself):
//   "move:X,Y"   the pointer to (X, Y) of the screen, in the coordinates the desktop's input takes
//   "press", "release"  the pointer's left button, where the pointer is
//   "key:CODE"   the key of that Linux input code (linux/input-event-codes.h) pressed and released
//   "pause:MS"   a wait, after what came before is taken
// Header only: the tools are programs of their own, with nothing else of the tests linked in.

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct InputAction {
    enum class Kind { kMove, kPress, kRelease, kKey, kPause };
    Kind kind = Kind::kPause;
    double x = 0;
    double y = 0;
    unsigned value = 0;  // the key's code, or the pause's milliseconds
};

// The action a word names; false where the word is none of the language's.
inline bool ParseInputAction(const std::string& word, InputAction& action) {
    char rest = 0;
    if (std::sscanf(word.c_str(), "move:%lf,%lf%c", &action.x, &action.y, &rest) == 2) {
        action.kind = InputAction::Kind::kMove;
    } else if (word == "press" || word == "release") {
        action.kind = word == "press" ? InputAction::Kind::kPress : InputAction::Kind::kRelease;
    } else if (std::sscanf(word.c_str(), "key:%u%c", &action.value, &rest) == 1) {
        action.kind = InputAction::Kind::kKey;
    } else if (std::sscanf(word.c_str(), "pause:%u%c", &action.value, &rest) == 1) {
        action.kind = InputAction::Kind::kPause;
    } else {
        return false;
    }
    return true;
}

// The keys a user presses on the program's window, among them keys that close windows elsewhere:
// each key's Linux input code and its X keysym's name.
struct UserKey {
    unsigned code;
    const char* keysym;
};

constexpr UserKey kUserKeys[] = {{30, "a"},     {1, "Escape"}, {28, "Return"},
                                 {57, "space"}, {16, "q"},     {62, "F4"}};

// The user's input of the desktops' shared scenario over a window whose content lies at content
// (in the desktop's input coordinates, width x height of them): the pointer over its corner, its
// middle and across its last pixel and back, a click there, the keys pressed while the window has
// the focus, and the pointer moved off the window to (awayX, awayY).
inline std::vector<std::string> UserInputOver(int x, int y, int width, int height, int awayX,
                                              int awayY) {
    const auto move = [](long mx, long my) {
        return "move:" + std::to_string(mx) + "," + std::to_string(my);
    };
    std::vector<std::string> words;
    for (const auto& [px, py] : {std::pair{10, 10}, {320, 240}, {639, 479}, {320, 240}}) {
        words.push_back(move(x + static_cast<long>(px) * width / 640,
                             y + static_cast<long>(py) * height / 480));
    }
    words.insert(words.end(), {"press", "release"});
    for (const UserKey& key : kUserKeys) words.push_back("key:" + std::to_string(key.code));
    words.push_back(move(awayX, awayY));
    return words;
}

// A desktop's pointer and keyboard where the test drives them itself (XTest, GNOME's shell): each
// says whether the desktop took the action.
struct InputDevices {
    std::function<bool(double x, double y)> move;
    std::function<bool(bool pressed)> button;
    std::function<bool(unsigned code)> key;  // pressed and released
    std::function<void(unsigned milliseconds)> pause;
};

// Plays the words on the devices in order; false, with why, at a word that is none of the
// language's or an action the desktop did not take.
inline bool PlayWords(const std::vector<std::string>& words, const InputDevices& devices,
                      std::string& why) {
    for (const std::string& word : words) {
        InputAction action;
        if (!ParseInputAction(word, action)) {
            why = "not an input action: " + word;
            return false;
        }
        bool taken = true;
        switch (action.kind) {
            case InputAction::Kind::kMove:
                taken = devices.move(action.x, action.y);
                break;
            case InputAction::Kind::kPress:
            case InputAction::Kind::kRelease:
                taken = devices.button(action.kind == InputAction::Kind::kPress);
                break;
            case InputAction::Kind::kKey:
                taken = devices.key(action.value);
                break;
            case InputAction::Kind::kPause:
                devices.pause(action.value);
                break;
        }
        if (!taken) {
            if (why.empty()) why = "the desktop did not take \"" + word + "\"";
            return false;
        }
    }
    return true;
}
