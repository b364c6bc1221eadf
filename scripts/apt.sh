# SPDX-License-Identifier: Zlib
# apt: installs missing Debian packages, waiting for another apt or dpkg to let go of their locks
# and naming it; and the Debian mirror this machine's apt uses. Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/progress.sh"

# The names of the installed Debian packages and of what they provide, one a line: an SDL2 API
# from sdl2-compat counts as libsdl2-dev, which it provides, so it is kept rather than replaced.
installed_and_provided() {
    dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' 2>/dev/null | awk -F'|' '
        $1 ~ /^ii/ {
            print $2
            n = split($3, provided, ", ")
            for (i = 1; i <= n; i++) { sub(/ .*/, "", provided[i]); print provided[i] }
        }'
}

# How long an install waits for another apt or dpkg to let go of their locks (an update started by
# the desktop, or another script), in seconds; apt is told to wait as long.
apt_lock_wait=300
apt_wait=(-o "DPkg::Lock::Timeout=$apt_lock_wait")
apt_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
    /var/cache/apt/archives/lock)
# Taken by each install of these scripts for its whole length.
apt_turn=/tmp/bresenham-line-apt.lock

# lock_holder FILE: "PID (NAME)" of the process that holds a lock on FILE, from the kernel's list of
# locks (/proc/locks: type, pid, then device and inode); nothing when none does.
lock_holder() {
    local dev inode
    read -r dev inode < <(stat -c '%d %i' "$1" 2>/dev/null) || return 0
    # The kernel writes the device as major:minor in hex.
    dev=$(printf '%02x:%02x' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))))
    awk -v id="$dev:$inode" '$2 != "->" && $(NF - 2) == id { print $(NF - 3); exit }' /proc/locks |
        while read -r pid; do
            if [ "$pid" -gt 0 ] 2>/dev/null; then
                echo "$pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo "gone"))"
            else
                echo "a process that does not say which"
            fi
        done
}

# Waits while another process holds apt's or dpkg's lock, saying which and for how long at most;
# stops after apt_lock_wait seconds, naming it.
wait_for_apt_locks() {
    local start=$SECONDS file holder said=""
    while :; do
        holder=""
        for file in "${apt_locks[@]}"; do
            holder=$(lock_holder "$file")
            [ -z "$holder" ] || break
        done
        [ -n "$holder" ] || break
        if [ "$holder" != "$said" ]; then
            echo "Waiting for $file, held by process $holder, another apt or dpkg at work" \
                "(up to $((apt_lock_wait / 60)) minutes)"
            said=$holder
        fi
        if [ $((SECONDS - start)) -ge $apt_lock_wait ]; then
            echo "$file is still held by process $holder after $(elapsed "$start"):" \
                "run this again once it is done" >&2
            return 1
        fi
        sleep 1
    done
    [ -z "$said" ] || echo "apt's lock is free after $(elapsed "$start"); going on"
}

# missing_packages PACKAGE...: those of them that are not installed (nor provided), on one line.
missing_packages() {
    local missing=() pkg have
    have=$(installed_and_provided)
    for pkg in "$@"; do
        grep -qxF "$pkg" <<<"$have" || missing+=("$pkg")
    done
    echo "${missing[*]}"
}

# The title-bar plugin is the one package the program can do without: on X11 the desktop draws the
# title bar, and only under GNOME on Wayland does the window lack one without it.
title_bar_lacking() {
    echo "Without $1 the window has no title bar and no close button under GNOME on Wayland" \
        "(Alt+F4, Ctrl-C and SIGTERM still end it); on X11 the desktop draws the title bar as usual."
}

# Installs those of the named Debian packages that are missing, waiting for apt's lock where
# another apt holds it; without apt, names them and stops. Without root or sudo, it stops naming
# what it cannot install, unless that is only the title-bar plugin, which it says the window will
# lack and goes on without.
ensure_packages() {
    local missing=() pkg
    read -ra missing <<<"$(missing_packages "$@")"
    [ ${#missing[@]} -eq 0 ] && return 0
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "This system has no apt-get. Install these packages (or your system's equivalents):" >&2
        echo "  ${missing[*]}" >&2
        exit 1
    fi
    local sudo=() refused=""
    if [ "$(id -u)" -ne 0 ]; then
        # sudo asks for its password here, on the terminal, since the install's steps have none.
        if ! command -v sudo >/dev/null 2>&1; then
            refused="Run as root, or install sudo, to install"
        elif ! sudo -v; then
            refused="sudo did not let this user install packages. Run as root, or as a user"
            refused+=" whom sudo lets install them, to install"
        fi
    fi
    if [ -n "$refused" ]; then
        local needed=()
        for pkg in "${missing[@]}"; do
            [[ $pkg == libdecor-0-plugin-1-* ]] || needed+=("$pkg")
        done
        if [ ${#needed[@]} -gt 0 ]; then
            echo "$refused: ${needed[*]}" >&2
            exit 1
        fi
        echo "Not installing ${missing[*]}: this needs root or sudo. $(title_bar_lacking "${missing[*]}")"
        return 0
    fi
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_wait[@]}")
    # These scripts side by side (as .ci/run runs them) install one at a time: apt waits for dpkg's
    # lock, but its update fails at once where another holds the package lists' lock.
    local turn=""
    if { exec {turn}>>"$apt_turn"; } 2>/dev/null; then flock "$turn"; fi
    wait_for_apt_locks || exit 1
    step "Updating apt's package lists" "${apt[@]}" update || exit 1
    step "Installing ${missing[*]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}" ||
        exit 1
    [ -z "$turn" ] || exec {turn}>&-
}

# count_new_packages PACKAGE...: how many packages installing these adds, with what they need, as
# apt works it out from its lists (updated first where they lack one of them and this may update).
count_new_packages() {
    if ! apt_plan "$@" >/dev/null && [ "$(id -u)" -eq 0 ]; then
        wait_for_apt_locks >/dev/null && apt-get "${apt_wait[@]}" update -qq >/dev/null 2>&1 || true
    fi
    if apt_plan "$@" >/dev/null; then
        echo "$(apt_plan "$@" | grep -c '^Inst ') packages to install, with what they need"
    else
        echo "apt cannot tell yet how many packages they add (its lists lack one of them)"
    fi
}

# apt_plan PACKAGE...: what apt would do to install them, done nowhere.
apt_plan() { apt-get -s -o Debug::NoLocking=1 install --no-install-recommends "$@" 2>/dev/null; }

# The Debian mirror in this machine's own apt sources, for roots made with debootstrap.
mirror_of_this_machine() {
    local mirror
    mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
    [ -n "$mirror" ] || { echo "No Debian mirror found in this machine's apt sources" >&2; exit 1; }
    echo "$mirror"
}
