# SPDX-License-Identifier: Zlib
# What the labwc room needs (scripts/packages.sh reads this): labwc, the Raspberry Pi's desktop,
# headless as sway is, its output set with wlr-randr and its windows listed and closed with wlrctl;
# grim, jq and Xwayland as for sway, and libwayland and xkbcommon for the tests' virtual pointer and
# keyboard (tests/desktops/wlroots/).
desktop_room labwc 13 labwc wlr-randr wlrctl grim jq xwayland libwayland-dev libxkbcommon-dev
