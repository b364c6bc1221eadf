// SPDX-License-Identifier: Zlib
/* The web build's process entry, as SDL's entry library is on the platforms that need one: the
 * program is compiled with SDL_MAIN_NEEDED (cmake/web.cmake), so SDL's header turns its main into
 * SDL_main, and this main calls it. It ends the process with exit rather than a return, because
 * under ASYNCIFY the runtime drops the value of a main that has given the browser a turn and ends
 * with status 0 whatever main returned; exit hands the status to the page. */

#include <SDL.h>

#include <stdlib.h>

int main(int argc, char* argv[]) {
    SDL_SetMainReady();
    exit(SDL_main(argc, argv));
}
