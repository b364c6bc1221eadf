# SPDX-License-Identifier: Zlib
# What the Wayland room needs (scripts/packages.sh reads this): sway, headless, with grim to read
# the screen back, jq to read sway's tree, Xwayland for X clients beside it, and libwayland and
# xkbcommon for the tests' virtual pointer and keyboard. Not on Debian 12: its SDL 2.26 Wayland
# driver crashed under weston 10's headless backend.
desktop_room wayland 13 sway grim jq xwayland libwayland-dev libxkbcommon-dev
