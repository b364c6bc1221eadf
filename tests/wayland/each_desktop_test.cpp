// SPDX-License-Identifier: Zlib
// The scenarios every desktop shares (tests/support/each_desktop.h) on sway's rows (on_sway.h):
// each way of starting the program, at scale 1 and at 2x.

#include "tests/wayland/on_sway.h"

DESKTOP_ROWS(Sway, SwayRows());
