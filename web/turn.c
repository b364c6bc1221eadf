// SPDX-License-Identifier: Zlib
/* The web build's one difference in the event loop: SDL's Emscripten port never hands control back
 * to the browser while events are polled, so a loop that only polls would hold the tab forever,
 * drawing nothing and taking no input. Linked with --wrap=SDL_PollEvent, every call of
 * SDL_PollEvent in the program lands here; a poll that finds the queue empty then gives the browser
 * one turn (ASYNCIFY unwinds to the browser and resumes here), in which it shows the frame and
 * queues what the user did. The program's own sources stay as they are on every other platform. */

#include <SDL.h>
#include <emscripten.h>

int __real_SDL_PollEvent(SDL_Event* event);
int __wrap_SDL_PollEvent(SDL_Event* event);

int __wrap_SDL_PollEvent(SDL_Event* event) {
    const int taken = __real_SDL_PollEvent(event);
    if (taken == 0) emscripten_sleep(0);
    return taken;
}
