// SPDX-License-Identifier: Zlib
// The scenarios every desktop shares (tests/support/each_desktop.h), on each X11 desktop
// (x11_desktops.h): the X server alone, openbox, Plasma's KWin and Xfce's xfwm4.

#include "tests/x11/x11_desktops.h"

DESKTOP_ROWS(X11, X11DesktopRows());
