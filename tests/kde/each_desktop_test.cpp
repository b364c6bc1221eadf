// SPDX-License-Identifier: Zlib
// The scenarios every desktop shares (tests/support/each_desktop.h), on each KWin of the KDE room
// (kde_desktops.h): on Wayland alone, with its Xwayland, at 2x, and through its Xwayland.

#include "tests/kde/kde_desktops.h"

DESKTOP_ROWS(KDE, KdeRows());
