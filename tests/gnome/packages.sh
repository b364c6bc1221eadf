# SPDX-License-Identifier: Zlib
# What the GNOME room needs (scripts/packages.sh reads this): GNOME's shell (43 on Debian 12, 48 on
# 13), headless, with buses of its own (dbus-daemon), gdbus to ask the shell, libpng to read its
# screenshots and Xwayland for X clients beside it; from Debian 13 on also gdctl to scale its
# monitor (mutter-common-bin; GNOME 43 has none).
desktop_room gnome 12 gnome-shell dbus-daemon libglib2.0-bin libpng-dev xwayland
desktop_room gnome 13 mutter-common-bin
