// Asks the SDL under the tests which one it is and which render drivers it lists, and, in a child
// process, what it does with the program's first steps.

#include "tests/support/sdl_in_use.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

#include "tests/support/child.h"
#include "tests/support/process.h"

const SdlInUse& TheSdl() {
    static const SdlInUse sdl = [] {
        SdlInUse in;
        SDL_version version;
        SDL_GetVersion(&version);
        // sdl2-compat loads SDL 3 as it is loaded itself, and reports its own version.
        in.onSdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
        in.description = std::string(in.onSdl3 ? "sdl2-compat " : "SDL ") +
                         std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                         std::to_string(version.patch) + (in.onSdl3 ? " on SDL 3" : "");
        return in;
    }();
    return sdl;
}

const std::vector<Driver>& RenderDrivers() {
    static const std::vector<Driver> drivers = [] {
        std::vector<Driver> list{{"none_set", {}, false}};
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
            list.push_back({info.name, {std::string("SDL_RENDER_DRIVER=") + info.name}, false});
        }
        list.push_back({"software_without_gl",
                        {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"}, true});
        return list;
    }();
    return drivers;
}

// The child prints the driver, the step and SDL's text, a line each, and releases what it made.
SdlProbe ProbeSdl(const std::vector<std::string>& env) {
    const ChildResult child = RunChild([&](const std::string&) {
        ApplyEnvironment(env);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::printf("\nCSDL::Init\n%s", SDL_GetError());
            return;
        }
        SDL_Window* window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED,
                                              SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
        SDL_Renderer* renderer =
            window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        const char* step = window == nullptr ? "CSDL::CreateWindow"
                           : renderer == nullptr ? "CSDL::CreateRenderer"
                                                 : "";
        std::printf("%s\n%s\n%s", SDL_GetCurrentVideoDriver(), step, *step != '\0' ? SDL_GetError() : "");
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
    });
    const std::vector<std::string> lines = Lines(child.out);
    if (lines.size() < 2) return {"", "probe", "the probe ended with " + std::to_string(child.status)};
    return {lines[0], lines[1], lines.size() > 2 ? lines[2] : ""};
}
