# SPDX-License-Identifier: Zlib
# What the KDE room needs (scripts/packages.sh reads this): KDE Plasma's compositor, kwin_wayland,
# with its Breeze decoration, nested in a headless sway (tests/desktops/sway/) and read back with
# grim; the tests' client of KWin's own protocols is made with wayland-scanner from
# plasma-wayland-protocols' and wayland-protocols' files, and the title is drawn in DejaVu. Not on
# Debian 12: its sway 1.7 refuses to run as root, as the tests run in CI's roots, and its
# plasma-wayland-protocols 1.10 lacks KWin's report of a window's content.
desktop_room kde 13 kwin-wayland kwin-style-breeze plasma-wayland-protocols wayland-protocols \
    libwayland-bin libwayland-dev fonts-dejavu-core sway grim jq xwayland
