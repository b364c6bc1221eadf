// SPDX-License-Identifier: Zlib
// Asks the SDL under the tests which one it is and which render drivers it lists, and, through the
// bare-SDL probe, what it does with the program's first steps.

#include "tests/support/sdl_in_use.h"

#include <SDL.h>
#include <dlfcn.h>

#include "tests/support/child.h"
#include "tests/support/process.h"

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

// The probe is there to tell what SDL does, not whether it leaks: in the sanitized build what SDL
// and its drivers keep would end it in LeakSanitizer's report, with status 1 and its buffered
// output lost, so the leak check is off for it (env can still set ASAN_OPTIONS).
SdlProbe ProbeSdl(const std::vector<std::string>& env) {
    std::vector<std::string> entries{"ASAN_OPTIONS=detect_leaks=0"};
    entries.insert(entries.end(), env.begin(), env.end());
    Process probe(Emulated({SDL_PROBE}), entries);
    const bool ended = EndWithin(probe, kChildSeconds);
    return ParseSdlProbe(
        probe.Out(),
        ended ? "status " + std::to_string(probe.status)
              : "still running after " + std::to_string(static_cast<int>(kChildSeconds)) + " s");
}
