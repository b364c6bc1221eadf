// SPDX-License-Identifier: Zlib
#pragma once

// What the tests of the real program need to know of the SDL they run on: which one it is, and the
// render drivers it lists, since SDL 2 and the SDL2 API on SDL 3 (sdl2-compat) differ there.

#include <ostream>
#include <string>
#include <vector>

struct SdlInUse {
    bool onSdl3 = false;      // the SDL2 API comes from sdl2-compat over SDL 3
    std::string description;  // for example "SDL 2.26.5" or "sdl2-compat 2.32.54 on SDL 3.2.10"
};

const SdlInUse& TheSdl();

// One way to run the program's renderer: the driver asked for through the environment.
struct Driver {
    std::string name;              // a test name: letters, digits and underscores
    std::vector<std::string> env;  // SDL_RENDER_DRIVER and what goes with it
    bool glFree = false;           // SDL keeps GL out altogether, window framebuffer included
};

inline void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.name; }

// No driver named, then each render driver that this SDL lists in its own order, then the software
// one with SDL's window framebuffer kept off GL.
const std::vector<Driver>& RenderDrivers();

// What SDL itself does with the program's first steps in an environment ("NAME=value" entries, or
// "NAME" to remove one), tried in a child process: the video driver that SDL_Init started, and
// the facade operation of the step that failed with SDL's text for it, or an empty step when video
// starts and a shown window gets an accelerated renderer; then the sizes SDL gives that window.
struct SdlProbe {
    std::string videoDriver;  // empty when SDL_Init failed
    std::string step;         // "CSDL::Init", "CSDL::CreateWindow", "CSDL::CreateRenderer" or ""
    std::string text;         // SDL's error for the failed step
    int windowWidth = 0;      // SDL_GetWindowSize
    int windowHeight = 0;
    int drawWidth = 0;  // SDL_GetRendererOutputSize: the pixels SDL draws the window in
    int drawHeight = 0;
    // SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY as SDL reads it: SDL 3 then makes a window that was not
    // asked for high density one to one with the display's pixels (sdl2-compat turns it on).
    bool scaleToDisplay = false;
};

SdlProbe ProbeSdl(const std::vector<std::string>& env);
