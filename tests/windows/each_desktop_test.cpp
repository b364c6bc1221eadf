// SPDX-License-Identifier: Zlib
// The scenarios every desktop shares (tests/support/each_desktop.h), on Wine's desktop
// (windows_desktops.h).

#include "tests/windows/windows_desktops.h"

DESKTOP_ROWS(Windows, WineDesktopRows());
