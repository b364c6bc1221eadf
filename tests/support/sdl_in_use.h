// SPDX-License-Identifier: Zlib
#pragma once

// What the tests of the real program need to know of the SDL they run on: which one it is, and the
// render drivers it lists, since SDL 2 and the SDL2 API on SDL 3 (sdl2-compat) differ there.

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/sdl_probe_output.h"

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
// "NAME" to remove one), asked of the bare-SDL probe run as a program of its own (behind the
// emulator of a cross build), up to 20 s.
SdlProbe ProbeSdl(const std::vector<std::string>& env);
