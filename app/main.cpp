// SPDX-License-Identifier: Zlib
// SDL's header where main is defined: on platforms where SDL supplies the process entry, it turns
// this main into the function that its entry calls with UTF-8 arguments.
#include <SDL.h>

#include "app/input.h"
#include "framebuffer/screen.h"

// Shows one frame, a short white line on black, then waits until the window is closed.
int main(int /*argc*/, char* /*argv*/[]) {
    const CColor black(0, 0, 0, 255);
    const CColor white(255, 255, 255, 255);
    const float m = 1.0f / 3.0f;
    const float b = 0.0f;

    screen.Open("Bresenham Line", 640, 480);
    screen.CreateBuffer();
    screen.Clear(black);
    for (int x = 0; x <= 30; ++x) {
        const int y = static_cast<int>(m * static_cast<float>(x) + b);
        screen.SetPixel(x, y, white);
    }
    screen.Present();

    while (!input.QuitRequested()) input.Poll();

    screen.Close();
    return 0;
}
