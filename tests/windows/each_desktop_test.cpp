// SPDX-License-Identifier: Zlib
// The scenarios every desktop shares (tests/support/each_desktop.h), on Wine's desktop
// (wine_desktop.h).

#include "tests/windows/wine_desktop.h"

DESKTOP_ROWS(Windows, WineDesktopRows());
