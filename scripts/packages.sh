# SPDX-License-Identifier: Zlib
# Which Debian release this is, and the Debian packages the program and its tests need on it.
# Meant to be sourced.

# The Debian release's number (12, 13, ...). Testing and sid have none in os-release, and count as
# later than every numbered release. Empty off Debian.
debian_release=$(. /etc/os-release 2>/dev/null && [ "${ID:-}" = debian ] &&
    echo "${VERSION_ID:-testing}")
# debian_from N: this is Debian N or later, testing and sid included.
debian_from() {
    [ "$debian_release" = testing ] || [ "${debian_release%%.*}" -ge "$1" ] 2>/dev/null
}

# What the program needs to build and to show a title bar where SDL draws its own (on Wayland
# under GNOME, through libdecor, whose plugin is only recommended and so missing from an install
# without recommends): the gtk plugin, Debian's default, whose bar matches GNOME's own windows;
# Debian 12 has only the cairo one.
build_packages=(cmake make g++ libsdl2-dev)
if debian_from 13; then
    build_packages+=(libdecor-0-plugin-1-gtk)
elif [ -n "$debian_release" ]; then
    build_packages+=(libdecor-0-plugin-1-cairo)
fi

# What its tests need besides: GoogleTest; for the window tests an X server of their own (Xvfb with
# its keyboard maps), Xlib and XTest to look and to act, Mesa's software GL and Vulkan for SDL's GL
# renderers and SDL 3's Vulkan and GPU ones, valgrind, AppStream's validator for the metainfo, and a
# window manager with a compositor for the desktop's row.
test_packages=(libgtest-dev xvfb x11-xkb-utils xkb-data libx11-dev libxtst-dev libgl1-mesa-dri
    libegl-mesa0 mesa-vulkan-drivers valgrind openbox xcompmgr appstream)
# The X11 desktops' own window managers, each run on Xvfb with a session bus of its own
# (dbus-run-session, in dbus-daemon): Xfce's xfwm4 (4.18 on Debian 12, 4.20 on 13) and Plasma's
# KWin with its Breeze decoration (kwin_x11: Plasma 5.27's on Debian 12, 6.3 on 13). Installed only
# when asked for, with the desktops below (scripts/test --with-desktops).
x11_desktop_packages=()
if [ -n "$debian_release" ]; then
    x11_desktop_packages=(dbus-daemon xfwm4 kwin-x11 kwin-style-breeze)
fi
# The Wayland desktops the window tests start of their own (sway, GNOME's shell, KWin on Wayland):
# hundreds of packages, so installed only when asked for (scripts/test --with-desktops, as CI's
# legs do).
desktop_packages=()
# Under GNOME's shell (43 on Debian 12, 48 on 13), headless, with buses of their own (dbus-daemon),
# gdbus to ask the shell, libpng to read its screenshots and Xwayland for X clients beside it; from
# Debian 13 on also gdctl to scale its monitor (below: mutter-common-bin; GNOME 43 has none).
if [ -n "$debian_release" ]; then
    desktop_packages+=(gnome-shell dbus-daemon libglib2.0-bin libpng-dev xwayland)
fi
# From Debian 13 on the window tests also run under sway, headless, with grim to read the screen
# back, jq to read sway's tree, Xwayland (above) for X clients beside it, and libwayland and
# xkbcommon for the tests' virtual pointer and keyboard. Not on Debian 12: its SDL 2.26 Wayland
# driver crashed under weston 10's headless backend.
if debian_from 13; then
    desktop_packages+=(sway grim jq libwayland-dev libxkbcommon-dev mutter-common-bin)
fi
# And under labwc, the Raspberry Pi's desktop, headless as sway is, its output set with wlr-randr
# and its windows listed and closed with wlrctl (grim, jq and Xwayland as for sway).
if debian_from 13; then
    desktop_packages+=(labwc wlr-randr wlrctl)
fi
# And under KDE Plasma's compositor: kwin_wayland with its Breeze decoration, nested in the headless
# sway above and read back with grim; the tests' client of KWin's own protocols is made with
# wayland-scanner from plasma-wayland-protocols' and wayland-protocols' files, and the title is
# drawn in DejaVu. Not on Debian 12: its sway 1.7 refuses to run as root, as the tests run in CI's
# roots, and its plasma-wayland-protocols 1.10 lacks KWin's report of a window's content.
if debian_from 13; then
    desktop_packages+=(kwin-wayland kwin-style-breeze plasma-wayland-protocols wayland-protocols
        libwayland-bin fonts-dejavu-core)
fi

# What scripts/test --with-desktops installs: the X11 desktops' window managers and the Wayland
# desktops, each package once.
all_desktop_packages=()
for package in "${x11_desktop_packages[@]}" "${desktop_packages[@]}"; do
    [[ " ${all_desktop_packages[*]} " == *" $package "* ]] || all_desktop_packages+=("$package")
done
unset package

# A desktop session to run the tests from (scripts/in-session), as .ci/run does: an X server with a
# window manager and a session bus, and from Debian 13 on sway beside them.
session_packages=(xvfb openbox dbus-daemon)
if debian_from 13; then
    session_packages+=(sway)
fi
