// SPDX-License-Identifier: Zlib
#pragma once

#include "facade/sdl.h"

// What the event loop has seen of the window's events: whether a quit has been asked for, and where
// the mouse last moved. Everything else is dropped.
class CInput {
public:
    CInput() = default;

    // Takes at most one event from SDL's queue and updates the state; an empty queue changes
    // nothing.
    void Poll();
    // True once a quit event has been taken; it is never reset.
    [[nodiscard]] bool QuitRequested() const;
    void Delay(Uint32 ms);

    // Position of the last mouse motion in window pixels; 0 until the first one.
    int mouseX = 0;
    int mouseY = 0;
    bool quit = false;
};

extern CInput input;
