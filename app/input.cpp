// SPDX-License-Identifier: Zlib
#include "app/input.h"

// Poll turns SDL events, one per call, into state that callers read from this shared object.
CInput input;

void CInput::Poll() {
    SDL_Event event;
    // With an empty queue, event stays unset and must not be read.
    if (sdl.PollEvent(&event) == 0) return;
    if (event.type == SDL_QUIT) {
        quit = true;
    } else if (event.type == SDL_MOUSEMOTION) {
        mouseX = event.motion.x;
        mouseY = event.motion.y;
    }
}

bool CInput::QuitRequested() const { return quit; }

void CInput::Delay(Uint32 ms) { sdl.Delay(ms); }
