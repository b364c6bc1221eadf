// SPDX-License-Identifier: Zlib
/* The page's Close control. A browser never asks SDL to quit: leaving the page sends only
 * SDL_APP_TERMINATING, and the program never runs again. So the control queues the same SDL_QUIT
 * that a window's close button makes SDL queue on the desktop, and the program's next poll takes it
 * and ends as it does there. Exported under a name of its own: emscripten's JavaScript library
 * defines an SDL_PushEvent of its own, for SDL 1, which an export of that name can reach. */

#include <SDL.h>
#include <emscripten.h>

EMSCRIPTEN_KEEPALIVE int WebRequestQuit(void) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    return SDL_PushEvent(&event);
}
