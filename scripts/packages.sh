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

# debian_build_depends [check]: debian/control's Build-Depends, one a line, without their versions
# and restrictions: those marked <!nocheck> (what only the tests need) with "check", the others
# without it. The Debian build's own (debhelper-compat) is left out. A line holds a relation's
# alternatives, separated by spaces.
debian_build_depends() {
    awk -v want="${1:-build}" '
        /^Build-Depends:/ { field = 1; sub(/^Build-Depends:/, ""); }
        field && /^[^ #]/ && !/^Build-Depends:/ { field = 0 }
        field && !/^#/ { text = text " " $0 }
        END {
            n = split(text, relations, ",")
            for (i = 1; i <= n; i++) {
                relation = relations[i]
                kind = relation ~ /<!nocheck>/ ? "check" : "build"
                gsub(/\([^)]*\)|\[[^]]*\]|<[^>]*>/, "", relation)
                gsub(/\|/, " ", relation)
                gsub(/^ +| +$/, "", relation)
                gsub(/ +/, " ", relation)
                if (relation != "" && relation !~ /^debhelper-compat/ && kind == want) print relation
            }
        }' "$(dirname "${BASH_SOURCE[0]}")/../debian/control"
}
# one_of NAME...: of a relation's alternatives, the one this release has: the first installed,
# else the first that apt knows of, else the first.
one_of() {
    local name
    for name in "$@"; do
        dpkg-query -W -f='${db:Status-Abbrev}' "$name" 2>/dev/null | grep -q '^ii' &&
            { echo "$name"; return; }
    done
    for name in "$@"; do
        apt-cache show --no-all-versions "$name" >/dev/null 2>&1 && { echo "$name"; return; }
    done
    echo "$1"
}
# read_depends ARRAY [check]: those Build-Depends into ARRAY, each relation as one_of resolves it.
read_depends() {
    local -n into=$1
    local relation
    into=()
    while read -r relation; do
        # shellcheck disable=SC2086 # the alternatives are words
        into+=("$(one_of $relation)")
    done < <(debian_build_depends "${2:-}")
}
read_depends build_depends
read_depends check_depends check

# What the program needs to build (those Build-Depends and the compiler and make, which Debian's
# builds have of themselves) and, on Debian, to show a title bar where SDL draws its own (on Wayland
# under GNOME, through libdecor, whose plugin is only recommended and so missing from an install
# without recommends).
build_packages=(make g++ "${build_depends[@]}")
if [ -n "$debian_release" ]; then
    mapfile -t -O ${#build_packages[@]} build_packages < <(printf '%s\n' "${check_depends[@]}" |
        grep '^libdecor-0-plugin-1-')
fi
# What its tests need besides: the Build-Depends marked <!nocheck> (the desktops below apart).
mapfile -t test_packages < <(printf '%s\n' "${check_depends[@]}" | grep -v '^libdecor-0-plugin-1-')
# The X11 desktops' own window managers, each run on Xvfb with a session bus of its own
# (dbus-run-session, in dbus-daemon): Xfce's xfwm4 (4.18 on Debian 12, 4.20 on 13) and Plasma's
# KWin with its Breeze decoration (kwin_x11: Plasma 5.27's on Debian 12, 6.3 on 13). Installed only
# when asked for, with the desktops below (scripts/test --with-desktops).
x11_desktop_packages=()
if [ -n "$debian_release" ]; then
    x11_desktop_packages=(dbus-daemon xfwm4 kwin-x11 kwin-style-breeze)
fi
# The desktops the window tests start of their own besides X11's (GNOME's shell, sway, labwc, KWin
# on Wayland): hundreds of packages, so installed only when asked for (scripts/test
# --with-desktops, as CI's legs do). Each desktop's room says what it needs in its own folder
# (tests/ROOM/packages.sh, read here): desktop_room ROOM FROM PACKAGE... names the packages the
# room needs from Debian FROM on, and that the room is there from then on.
desktop_packages=()
desktop_room_from=()
desktop_room() {
    local room=$1 from=$2
    shift 2
    desktop_room_from+=("$room:$from")
    [ -z "$debian_release" ] || ! debian_from "$from" || desktop_packages+=("$@")
}
# desktop_rooms_of RELEASE: the desktops' rooms there (a number, or testing), between spaces.
desktop_rooms_of() {
    local entry rooms=()
    for entry in "${desktop_room_from[@]}"; do
        [ "$1" = testing ] || [ "$1" -ge "${entry#*:}" ] || continue
        [[ " ${rooms[*]} " == *" ${entry%%:*} "* ]] || rooms+=("${entry%%:*}")
    done
    echo "${rooms[*]}"
}
for room_packages in "$(dirname "${BASH_SOURCE[0]}")"/../tests/*/packages.sh; do
    # shellcheck source=/dev/null
    . "$room_packages"
done
unset room_packages

# What scripts/test --with-desktops installs: the X11 desktops' window managers and the Wayland
# desktops, each package once.
all_desktop_packages=()
for package in "${x11_desktop_packages[@]}" "${desktop_packages[@]}"; do
    [[ " ${all_desktop_packages[*]} " == *" $package "* ]] || all_desktop_packages+=("$package")
done
unset package

# xvfb-run, which starts an X server of a command's own (Xvfb) with a cookie: xauth makes it, and
# apt installs it with xvfb only as a recommendation. Each xvfb-run of ours gives Xvfb -noreset:
# where the server reset as its last client left, just before the command ended, xvfb-run now and
# then ended with status 5 ("problem while cleaning up temporary directory") in place of the
# command's.
xvfb_run_packages=(xvfb xauth)

# A desktop session to run the tests from (scripts/in-session), as .ci/run does: an X server with a
# window manager and a session bus, and from Debian 13 on sway beside them.
session_packages=("${xvfb_run_packages[@]}" openbox dbus-daemon)
if debian_from 13; then
    session_packages+=(sway)
fi
