# SPDX-License-Identifier: Zlib
# Shared by the scripts: installs missing Debian packages, configures and builds the project in a
# build folder, and fetches Debian sources. Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/progress.sh"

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
# renderers and SDL 3's Vulkan and GPU ones, valgrind, and a window manager with a compositor for
# the desktop's row.
test_packages=(libgtest-dev xvfb x11-xkb-utils xkb-data libx11-dev libxtst-dev libgl1-mesa-dri
    libegl-mesa0 mesa-vulkan-drivers valgrind openbox xcompmgr)
# From Debian 13 on the window tests also run on Wayland: sway, headless, with grim to read the
# screen back, jq to read sway's tree, Xwayland for X clients beside it, and libwayland and
# xkbcommon for the tests' virtual pointer and keyboard; and under GNOME's shell, headless, with
# buses of their own (dbus-daemon), gdbus to ask the shell, gdctl to scale its monitor and libpng to
# read its screenshots. Debian 12 stays on X11: its SDL 2.26 Wayland driver crashed under weston
# 10's headless backend.
if debian_from 13; then
    test_packages+=(sway grim jq xwayland libwayland-dev libxkbcommon-dev
        gnome-shell dbus-daemon libglib2.0-bin mutter-common-bin libpng-dev)
fi
# And under KDE Plasma's compositor: kwin_wayland with its Breeze decoration, nested in the headless
# sway above and read back with grim; the tests' client of KWin's own protocols is made with
# wayland-scanner from plasma-wayland-protocols' and wayland-protocols' files, and the title is
# drawn in DejaVu. Not on Debian 12: its sway 1.7 refuses to run as root, as the tests run in CI's
# roots, and its plasma-wayland-protocols 1.10 lacks KWin's report of a window's content.
if debian_from 13; then
    test_packages+=(kwin-wayland kwin-style-breeze plasma-wayland-protocols wayland-protocols
        libwayland-bin fonts-dejavu-core)
fi

# Warnings are errors in CI.
werror=OFF
[ -n "${CI:-}" ] && werror=ON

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
    local missing=() pkg have
    have=$(installed_and_provided)
    for pkg in "$@"; do
        grep -qxF "$pkg" <<<"$have" || missing+=("$pkg")
    done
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
    wait_for_apt_locks || exit 1
    step "Updating apt's package lists" "${apt[@]}" update || exit 1
    step "Installing ${missing[*]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}" ||
        exit 1
}

# The Debian mirror in this machine's own apt sources, for roots made with debootstrap.
mirror_of_this_machine() {
    local mirror
    mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
    [ -n "$mirror" ] || { echo "No Debian mirror found in this machine's apt sources" >&2; exit 1; }
    echo "$mirror"
}

# Where the slow things made once are kept: sysroots, roots, SDL built for other systems.
cache_dir=${XDG_CACHE_HOME:-$HOME/.cache}/bresenham-line

# Brand-new Debian roots, each as a new machine of its release would be. A pristine root is made once
# per release with debootstrap, from the mirror in this machine's own apt sources, and kept as a
# tarball in cache_dir, with the packages that apt downloads into the roots, so that later runs
# download nothing twice. Roots of one release may be used side by side. Needs root, for chroot
# and mounts.
make_pristine_root() {
    local release=$1 pristine=$cache_dir/root-$1.tar partial
    mkdir -p "$cache_dir"
    partial=$(mktemp -d "$cache_dir/root-$release.XXXXXX")
    step "Making a pristine Debian $release root in $pristine, once (a minute or two)" \
        debootstrap --variant=minbase "$release" "$partial/root" "$(mirror_of_this_machine)" ||
        { rm -rf "$partial"; exit 1; }
    tar -C "$partial/root" -cf "$pristine.part" . && mv "$pristine.part" "$pristine"
    rm -rf "$partial"
}

# new_root RELEASE: unpacks a brand-new root of RELEASE into $root, with this machine's resolver,
# /proc and a shared-memory folder, and the packages that earlier runs downloaded in its apt cache.
# When the script (or subshell) ends it is unmounted and removed; keep_downloads keeps what apt
# downloaded into it.
new_root() {
    local release=$1
    ensure_packages debootstrap
    [ -s "$cache_dir/root-$release.tar" ] || make_pristine_root "$release"
    root_archives=$cache_dir/apt-$release
    mkdir -p "$root_archives"
    root=$(mktemp -d "${TMPDIR:-/tmp}/debian-$release.XXXXXX")
    root_mounts=()
    trap remove_root EXIT
    tar -C "$root" -xf "$cache_dir/root-$release.tar"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount_in_root proc proc -t proc
    mount_in_root tmpfs dev/shm -t tmpfs
    copy_debs "$root_archives" "$root/var/cache/apt/archives/"
}

# mount_in_root SOURCE DIR [MOUNT OPTIONS...]: mounts SOURCE on DIR of the root until it is removed.
mount_in_root() {
    mkdir -p "$root/$2"
    mount "${@:3}" "$1" "$root/$2"
    root_mounts+=("$root/$2")
}

# in_root COMMAND...: runs a command in the root, with a new machine's environment (and CI's word
# and the rooms that must run, when they are set) and no input.
in_root() {
    chroot "$root" /usr/bin/env -i \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb \
        LANG=C.UTF-8 ${CI:+CI=$CI} DEBIAN_FRONTEND=noninteractive \
        ${BRESENHAM_MUST_RUN:+"BRESENHAM_MUST_RUN=$BRESENHAM_MUST_RUN"} \
        ${BRESENHAM_MAY_SKIP:+"BRESENHAM_MAY_SKIP=$BRESENHAM_MAY_SKIP"} "$@" </dev/null
}

# copy_tree DIR: the project's files as they are in this work tree (tracked and new, not ignored),
# into DIR, for a root.
copy_tree() {
    mkdir -p "$1"
    git ls-files -z --cached --others --exclude-standard |
        tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$1" -xf -
}

remove_root() {
    local i
    for ((i = ${#root_mounts[@]} - 1; i >= 0; i--)); do umount "${root_mounts[i]}" 2>/dev/null || true; done
    if mount | grep -qF " $root/"; then
        echo "$0: $root still has mounts; left in place" >&2
    else
        rm -rf "$root"
    fi
}

# Hard links where the two folders share a file system, copies elsewhere; none replaced.
copy_debs() { cp -ln "$1"/*.deb "$2" 2>/dev/null || cp -n "$1"/*.deb "$2" 2>/dev/null || true; }
keep_downloads() { copy_debs "$root/var/cache/apt/archives" "$root_archives/"; }

# The tests run so far by run_tests, for tests_summary.
tests_passed=0 tests_failed=0 tests_skipped=0

# The rooms (folders of tests/) that must run where a leg names them in BRESENHAM_MUST_RUN, say
# "wayland gnome": a skip of one of their tests fails the run, whatever its reason, but for the
# tests named in BRESENHAM_MAY_SKIP (full names, spaces between), which the leg knows its system
# does not offer and which are still shown.
must_run=${BRESENHAM_MUST_RUN:-}
may_skip=${BRESENHAM_MAY_SKIP:-}

# test_results LOG: a line for each test of ctest's LastTest.log: its name, its room, and passed,
# failed or skipped with the first line of the reason it gave.
test_results() {
    tr -d '\r' <"$1" | awk '
        function report() {
            if (name == "") return
            if (skipped) print name "\t" room "\tskipped\t" reason
            else print name "\t" room "\t" (passed ? "passed" : "failed") "\t"
            name = ""
        }
        /^[0-9]+\/[0-9]+ Testing: / {
            report()
            name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); sub(/  # .*/, "", name)
            room = ""; reason = ""; passed = 0; skipped = 0; reading = 0; next
        }
        /^Directory: / { room = $2; sub(/.*\/tests\//, "", room); sub(/\/.*/, "", room); next }
        /: Skipped$/ { reading = 1; next }
        reading { reason = /^\[  SKIPPED \]/ ? "(no reason given)" : $0; reading = 0; next }
        /^Skip (regular expression found|return code)/ { skipped = 1; next }
        /^Test Passed\.$/ { passed = 1; next }
        END { report() }'
}

# run_tests DIR [CTEST ARGUMENTS...]: runs the tests of the build in DIR with ctest, its output kept
# in DIR/Testing/ctest.log and shown whole when a test fails; then the reason each skipped test gave,
# which ctest itself does not show, and the counts of this run. Its status is non-zero when a test
# failed, or skipped in a room that must run.
run_tests() {
    local dir=$1 status=0 log=$1/Testing/Temporary/LastTest.log results
    shift
    rm -f "$log"
    STEP_LOG=$dir/Testing/ctest.log step "Testing in $dir" \
        ctest --test-dir "$dir" --output-on-failure "$@" || status=$?
    [ -f "$log" ] || { tests_failed=$((tests_failed + 1)); return $((status ? status : 1)); }
    results=$(test_results "$log")
    local name room result reason passed=0 failed=0 skipped=0
    while IFS=$'\t' read -r name room result reason; do
        case $result in
        passed) passed=$((passed + 1)) ;;
        failed) failed=$((failed + 1)) ;;
        skipped)
            if [[ " $must_run " == *" $room "* && " $may_skip " != *" $name "* ]]; then
                echo "FAILED: $name skipped, but the $room tests must run here: $reason"
                failed=$((failed + 1))
            else
                echo "Skipped $name: $reason"
                skipped=$((skipped + 1))
            fi ;;
        esac
    done <<<"$results"
    for room in $must_run; do
        cut -f2 <<<"$results" | grep -qxF "$room" && continue
        echo "FAILED: no test of the $room room ran in $dir, and it must run here"
        failed=$((failed + 1))
    done
    if [ $status -ne 0 ] && [ $failed -eq 0 ]; then
        echo "FAILED: ctest ended with status $status with no test failed, as where a test could not start"
        failed=1
    fi
    echo "In $dir: passed $passed, failed $failed, skipped $skipped"
    tests_passed=$((tests_passed + passed)) tests_failed=$((tests_failed + failed))
    tests_skipped=$((tests_skipped + skipped))
    [ $failed -eq 0 ] || [ $status -ne 0 ] || status=1
    return $status
}

# tests_summary: the closing line of a script's tests, all of its ctest runs counted.
tests_summary() {
    echo "$tests_passed passed, $tests_failed failed, $tests_skipped skipped"
}

# test_names DIR: the names of the tests of the build in DIR, one a line.
test_names() {
    ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sed 's/  # .*//' | sort
}

# build_in DIR [CMAKE OPTIONS...]: configures DIR with these options (quick once configured), then
# builds what changed.
build_in() {
    local dir=$1
    shift
    step "Configuring $dir" cmake -S . -B "$dir" "$@" || exit 1
    step "Building $dir" cmake --build "$dir" --parallel "$(nproc)" -- --no-print-directory || exit 1
}

# apt-get source through a sources list of its own: the entries of this machine's apt sources as
# deb-src, with their own package lists, so that nothing of the machine's apt set-up changes.
fetch_source() {
    local package=$1 version=$2 into=$3 apt
    apt=$(mktemp -d)
    chmod 755 "$apt"  # apt fetches as its own user
    mkdir -p "$apt/lists/partial" "$apt/parts"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
    else
        : >"$apt/sources.list"
    fi
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/parts/$(basename "$file")"
    done
    for file in /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >"$apt/parts/$(basename "$file")"
    done
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists" -o "APT::Get::List-Cleanup=0")
    apt-get "${options[@]}" "${apt_wait[@]}" update -qq || { rm -rf "$apt"; return 1; }
    mkdir -p "$into"
    chown _apt "$into" 2>/dev/null || chmod 1777 "$into"  # apt downloads as its own user
    (cd "$into" && apt-get "${options[@]}" source -qq "$package=$version" >/dev/null) ||
        { rm -rf "$apt"; return 1; }
    rm -rf "$apt"
}

# The Debian version of the SDL2 this machine's libsdl2-dev was built from, for building the same
# SDL2 for another system; stops where libsdl2-dev does not come from SDL2's own libsdl2 sources.
sdl2_source_version() {
    local source
    source=$(dpkg-query -W -f='${source:Package}' libsdl2-dev)
    if [ "$source" != libsdl2 ]; then
        # sdl2-compat is the SDL2 API over SDL 3, which would have to be built as well.
        echo "This machine's libsdl2-dev comes from $source, not SDL2's own libsdl2 sources" >&2
        exit 1
    fi
    dpkg-query -W -f='${source:Version}' libsdl2-dev
}

# build_sdl_for SYSTEM PREFIX CONFIGURE...: builds Debian's source of the SDL2 this machine has for
# another system, once, into PREFIX, which is put in place only when every step went well.
# CONFIGURE is the configure command with that system's options (cmake, or a wrapper such as
# emcmake's, and a toolchain file); the source, build and install folders are added to it.
build_sdl_for() {
    local system=$1 prefix=$2 sdl_version work src
    shift 2
    sdl_version=$(sdl2_source_version)
    echo "Building SDL2 $sdl_version for $system into $prefix, once: several minutes"
    mkdir -p "$cache_dir"
    work=$(mktemp -d)
    step "Fetching SDL2 $sdl_version's source" fetch_source libsdl2 "$sdl_version" "$work" || exit 1
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -1)
    step "Configuring SDL2 for $system" "$@" -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix.partial" -DSDL_TEST=OFF || exit 1
    step "Building SDL2 for $system" cmake --build "$work/build" --parallel "$(nproc)" || exit 1
    step "Installing SDL2 for $system" cmake --install "$work/build" || exit 1
    rm -rf "$prefix"
    mv "$prefix.partial" "$prefix"
    rm -rf "$work"
}

# The web build: emscripten, with dpkg-dev for SDL's source and node to serve the page; its tests
# and benchmarks also need Chromium and npm.
web_packages=(cmake make libsdl2-dev dpkg-dev emscripten nodejs)
web_test_packages=(chromium npm)

# prepare_web: makes emscripten usable and builds SDL2 for the web once, from Debian's source of
# the SDL2 this machine has, kept in the cache by SDL and emscripten version; sets web_sdl_dir to
# its CMake package folder. Configuring SDL takes minutes, since each of its checks is an emcc link.
prepare_web() {
    # emscripten's JavaScript tools need Debian's acorn, where a node from elsewhere may not look.
    if ! node -e 'require("acorn")' >/dev/null 2>&1; then
        export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    fi
    local sdl_version emscripten_version prefix
    sdl_version=$(sdl2_source_version)
    emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)
    prefix=$cache_dir/sdl2-emscripten-$emscripten_version-$sdl_version
    web_sdl_dir=$prefix/lib/cmake/SDL2
    [ -f "$prefix/lib/libSDL2.a" ] && return 0
    # The emscripten sysroot has SDL 1 headers on its default path and a CMake package for SDL 2
    # that means emscripten's network ports: the build uses this one by its folder alone. Each of
    # the configuration's checks is an emcc link, so it takes minutes.
    build_sdl_for "the web (emscripten $emscripten_version)" "$prefix" \
        emcmake cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON
}

# build_web DIR [CMAKE OPTIONS...]: configures and builds the web build in DIR (after prepare_web)
# and installs the folder a static host serves into DIR/folder.
build_web() {
    local dir=$1
    shift
    step "Configuring the web build in $dir" emcmake cmake -S . -B "$dir" -DSDL2_DIR="$web_sdl_dir" "$@" ||
        exit 1
    step "Building the web build in $dir" \
        cmake --build "$dir" --parallel "$(nproc)" -- --no-print-directory || exit 1
    rm -rf "$dir/folder"
    cmake --install "$dir" --prefix "$PWD/$dir/folder" >/dev/null
}

# The browser tests' npm packages, as tests/browser/package-lock.json locks them: from npm's cache
# in the cache folder alone when it has them all, else from the registry into that cache.
install_browser_packages() {
    local options=(--no-audit --no-fund --loglevel=error --cache "$cache_dir/npm")
    (cd tests/browser &&
        { npm ci --offline "${options[@]}" 2>/dev/null || npm ci "${options[@]}"; })
}
