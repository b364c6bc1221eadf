// SPDX-License-Identifier: Zlib
// Preloaded into a program under instruction count: its first SDL_PollEvent finds a quit request,
// so the event loop ends at once and a whole run takes the same instructions every time.

#include <SDL.h>
#include <dlfcn.h>

extern "C" int SDL_PollEvent(SDL_Event* event) {
    using Poll = int (*)(SDL_Event*);
    static const auto real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    static bool queued = false;
    if (!queued) {
        queued = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return real(event);
}
