// SPDX-License-Identifier: Zlib
// The scenarios every desktop shares (tests/support/each_desktop.h) on GNOME's shell
// (gnome_desktops.h): its Wayland display alone, both displays, x11 through its Xwayland, and 2x.

#include "tests/gnome/gnome_desktops.h"

DESKTOP_ROWS(GNOME, GnomeRows());
