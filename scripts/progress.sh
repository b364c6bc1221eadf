# SPDX-License-Identifier: Zlib
# How the scripts show their long steps. Meant to be sourced (the other scripts/*.sh do).
#
#   step TITLE COMMAND...
#
# runs COMMAND with its output (apt's, dpkg's, CMake's, ctest's) in a log of its own and, when it
# ends, prints one line: TITLE, done or failed, and how long it took. A failed step's log is shown
# whole. While it runs, its line shows how far it is where the tool says (CMake's "[ 42%]", ctest's
# "12/147", the packages dpkg has set up) and the time it has taken: on a terminal one line
# rewritten each second; elsewhere (a pipe, a CI log) a line of its own every 30 s, from the 30th
# on, so that a long step is seen to go on. With STEP_LOG set, the log is that file, and kept.
# COMMAND runs in this shell, so a function may be a step; with `set -e` the function must check
# its own commands, as the shell does not stop inside it. A step's status is COMMAND's.

# elapsed SINCE: the time since SINCE (a value of SECONDS), as "42 s" or "3 min 5 s".
elapsed() {
    local s=$((SECONDS - $1))
    if [ $s -lt 60 ]; then echo "$s s"; else echo "$((s / 60)) min $((s % 60)) s"; fi
}

# step_state LOG: how far the tool writing LOG says it is, or nothing where it does not say.
step_state() {
    local state
    # CMake's build: the last percentage it printed.
    state=$(grep -o '^\[ *[0-9]*%\]' "$1" 2>/dev/null | tail -1 | tr -d '[] ')
    [ -z "$state" ] || { echo "$state"; return; }
    # ctest: the last test it finished, of how many.
    state=$(grep -oE '^ *[0-9]+/[0-9]+ Test' "$1" 2>/dev/null | tail -1 | awk '{ print $1 " tests" }')
    [ -z "$state" ] || { echo "$state"; return; }
    # apt and dpkg: the packages set up, of those apt said it would install.
    awk '/ newly installed, / { total = $3 } /^Setting up / { done++ }
        done { print done "/" (total ? total : "?") " packages set up" }' "$1" 2>/dev/null | tail -1
}

# Seconds between the lines of a running step where the output is no terminal.
step_report_seconds=30

# step_ticker TITLE LOG START: the running step's line, on a terminal rewritten each second,
# elsewhere one every step_report_seconds, until it is stopped or the script has gone. Its sleeps
# hold none of the script's output open, so that a reader of a pipe sees its end when the script
# ends.
step_ticker() {
    local title=$1 log=$2 start=$3 parent=$$ state next=$step_report_seconds terminal="" s
    [ -t 1 ] && terminal=1
    while kill -0 "$parent" 2>/dev/null; do
        if [ -n "$terminal" ] || [ $((SECONDS - start)) -ge "$next" ]; then
            state=$(step_state "$log")
            if [ -n "$terminal" ]; then
                printf '\r\033[K%s ... %s%s' "$title" "${state:+$state, }" "$(elapsed "$start")"
            else
                printf '%s ... %s%s so far\n' "$title" "${state:+$state, }" "$(elapsed "$start")"
                s=$((SECONDS - start))
                next=$((s - s % step_report_seconds + step_report_seconds))
            fi
        fi
        sleep 1 </dev/null >/dev/null 2>&1
    done
}

step() {
    local title=$1 start=$SECONDS status=0 log ticker=""
    shift
    log=${STEP_LOG:-$(mktemp "${TMPDIR:-/tmp}/bresenham-line-step.XXXXXX")}
    mkdir -p "$(dirname "$log")" && : >"$log"
    step_ticker "$title" "$log" "$start" &
    ticker=$!
    "$@" >"$log" 2>&1 </dev/null || status=$?
    kill "$ticker" 2>/dev/null
    wait "$ticker" 2>/dev/null || true
    [ ! -t 1 ] || printf '\r\033[K'
    if [ $status -eq 0 ]; then
        echo "$title: done in $(elapsed "$start")"
    else
        echo "$title: failed after $(elapsed "$start") (status $status). Its log:" >&2
        cat "$log" >&2
        echo "(end of the log of: $title)" >&2
    fi
    [ -n "${STEP_LOG:-}" ] || rm -f "$log"
    return $status
}
