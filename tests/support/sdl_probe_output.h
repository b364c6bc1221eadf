// SPDX-License-Identifier: Zlib
#pragma once

// What the bare-SDL probe (sdl_probe.c, built for each system the program runs on) says SDL itself
// does in an environment, read from the "key=value" lines it prints.

#include <string>
#include <vector>

struct SdlProbe {
    bool answered = false;                   // the probe got to its last line
    std::vector<std::string> renderDrivers;  // in SDL's order
    std::string videoDriver;                 // empty when SDL_Init failed
    std::string step;      // "CSDL::Init", "CSDL::CreateWindow", "CSDL::CreateRenderer" or ""
    std::string text;      // SDL's error for the failed step
    std::string renderer;  // the renderer made, when every step was
    int windowWidth = 0;   // SDL_GetWindowSize
    int windowHeight = 0;
    int drawWidth = 0;  // SDL_GetRendererOutputSize: the pixels SDL draws the window in
    int drawHeight = 0;
    // SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY as SDL reads it: SDL 3 then makes a window that was not
    // asked for high density one to one with the display's pixels (sdl2-compat turns it on).
    bool scaleToDisplay = false;
};

// The probe's output read; lines it does not know are left out. A probe that did not answer (no
// last line) has its step "probe" and its text naming how it ended, which ended says.
SdlProbe ParseSdlProbe(const std::string& output, const std::string& ended);
