// SPDX-License-Identifier: Zlib
// Asks the SDL under the tests which one it is and which render drivers it lists, and, in a child
// process, what it does with the program's first steps.

#include "tests/support/sdl_in_use.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <sstream>

#include "tests/support/child.h"
#include "tests/support/process.h"
#include "tests/support/text.h"

const SdlInUse& TheSdl() {
    static const SdlInUse sdl = [] {
        SdlInUse in;
        SDL_version version;
        SDL_GetVersion(&version);
        // sdl2-compat loads SDL 3 as it is loaded itself, and reports its own version; SDL 3's
        // comes from SDL 3, as major * 1000000 + minor * 1000 + patch.
        void* sdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        in.onSdl3 = sdl3 != nullptr;
        in.description = std::string(in.onSdl3 ? "sdl2-compat " : "SDL ") +
                         std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                         std::to_string(version.patch);
        if (sdl3 != nullptr) {
            const auto sdl3Version = reinterpret_cast<int (*)()>(dlsym(sdl3, "SDL_GetVersion"));
            const int v = sdl3Version != nullptr ? sdl3Version() : 3000000;
            in.description += " on SDL " + std::to_string(v / 1000000) + "." +
                              std::to_string(v / 1000 % 1000) + "." + std::to_string(v % 1000);
            dlclose(sdl3);
        }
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
                        {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"},
                        true});
        return list;
    }();
    return drivers;
}

// The child prints the driver, the step, SDL's text and the sizes, a line each, and releases what
// it made.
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
        const char* step = window == nullptr     ? "CSDL::CreateWindow"
                           : renderer == nullptr ? "CSDL::CreateRenderer"
                                                 : "";
        int sizes[4] = {0, 0, 0, 0};
        if (window != nullptr) SDL_GetWindowSize(window, &sizes[0], &sizes[1]);
        if (renderer != nullptr) SDL_GetRendererOutputSize(renderer, &sizes[2], &sizes[3]);
        std::printf("%s\n%s\n%s\n%d %d %d %d %d\n", SDL_GetCurrentVideoDriver(), step,
                    *step != '\0' ? SDL_GetError() : "", sizes[0], sizes[1], sizes[2], sizes[3],
                    SDL_GetHintBoolean("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", SDL_FALSE) ? 1 : 0);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
    });
    const std::vector<std::string> lines = Lines(child.out);
    SdlProbe probe;
    if (lines.size() < 2) {
        probe.step = "probe";
        probe.text = "the probe ended with " + std::to_string(child.status);
        return probe;
    }
    probe.videoDriver = lines[0];
    probe.step = lines[1];
    probe.text = lines.size() > 2 ? lines[2] : "";
    if (lines.size() > 3) {
        std::istringstream sizes(lines[3]);
        int scaleToDisplay = 0;
        sizes >> probe.windowWidth >> probe.windowHeight >> probe.drawWidth >> probe.drawHeight >>
            scaleToDisplay;
        probe.scaleToDisplay = scaleToDisplay != 0;
    }
    return probe;
}
