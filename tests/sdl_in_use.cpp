/*
 * Asks the loaded SDL which version it is and which render drivers it has, keeping both answers in
 * function-local statics, so each is worked out once, on first call.
 */
#include "tests/sdl_in_use.h"

#include <SDL.h>
#include <dlfcn.h>

const SdlInUse& TheSdl() {
    static const SdlInUse sdl = [] {
        SdlInUse in;
        SDL_version version;
        SDL_GetVersion(&version);
        // sdl2-compat loads SDL 3 as it is loaded itself, and reports its own version.
        in.onSdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
        // Version 2.32.50 over SDL 3 reads "sdl2-compat 2.32.50 on SDL 3".
        in.description = std::string(in.onSdl3 ? "sdl2-compat " : "SDL ") +
                         std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                         std::to_string(version.patch) + (in.onSdl3 ? " on SDL 3" : "");
        return in;
    }();
    return sdl;
}

const std::vector<Driver>& RenderDrivers() {
    static const std::vector<Driver> drivers = [] {
        // Adds no environment entry, so the list is never empty.
        std::vector<Driver> list{{"none_set", {}, false}};
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
            list.push_back({info.name, {std::string("SDL_RENDER_DRIVER=") + info.name}, false});
        }
        // The software renderer draws to the window surface, which SDL may otherwise present
        // through an accelerated texture.
        list.push_back({"software_without_gl",
                        {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"}, true});
        return list;
    }();
    return drivers;
}
