#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# usage: progress_test.sh PROGRESS_SH CASE
# scripts/progress.sh's `step`, as the scripts use it, with its output to a pipe (a CI log, `| tee`)
# or to a terminal (script(1) gives it one). Each line the step prints is stamped with the second
# it reached the reader, so that a line held back to the step's end shows. Exits 0 when the case
# holds, 1 with what was seen when it does not.
set -uo pipefail
progress=$1 case=$2
# A step's own log, not that of the step this test may run in (scripts/tests.sh gives ctest's).
unset STEP_LOG

# stamped COMMAND...: COMMAND's output, each line behind the second it came, counted from the start.
stamped() {
    local start=$SECONDS
    "$@" 2>&1 | while IFS= read -r line; do echo "$((SECONDS - start)) $line"; done
    return "${PIPESTATUS[0]}"
}

# a_step STATUS-WANTED TITLE COMMAND...: the step in a script of its own, as the scripts run it;
# fails unless the step's status, and the script's, is STATUS-WANTED.
a_step() {
    local wanted=$1
    shift
    bash -c '. "$0"; step "$@"; status=$?; echo "status $status"; exit $status' "$progress" "$@"
    local status=$?
    [ $status -eq "$wanted" ] || echo "WRONG: the script's status is $status, not $wanted"
}

within() { [ "${1:-0}" -ge "$2" ] && [ "${1:-0}" -le "$3" ]; } # VALUE LOW HIGH
# The lines without their stamps and with the step's time as N, for a short step.
unstamped() { sed -E 's/^[0-9]+ //; s/(done in|failed after) [0-9]+ s/\1 N s/' <<<"$1"; }
lacks() { ! grep -q "$1" <<<"$2"; }                           # PATTERN TEXT

failures=0
expect() { # DESCRIPTION TEST...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "NOT OK: $what"; failures=$((failures + 1)); fi
}

case $case in
ALongStepSaysItGoesOnWithoutATerminal)
    # 62 s, failing at its end: a line at 30 s and at 60 s, each naming the step, the time and the
    # percentage its log gave, each when it was printed; then its failure, its own status. The
    # shell counts whole seconds, and a loaded machine wakes the ticker late: a second either way.
    out=$(stamped a_step 3 "Sleeping" sh -c 'echo "[ 42%] Building"; sleep 62; exit 3')
    echo "$out"
    reports=$(grep -E '^[0-9]+ Sleeping \.\.\. 42%, ([0-9]+ min )?[0-9]+ s so far$' <<<"$out")
    expect "two lines while it ran" [ "$(wc -l <<<"$reports")" -eq 2 ]
    read -r first second < <(awk '{ printf "%s ", $1 }' <<<"$reports")
    expect "the first after 30 s, as it was printed (at ${first:-?} s)" within "$first" 29 32
    expect "the second 30 s later (at ${second:-?} s)" within $((${second:-0} - ${first:-0})) 29 32
    expect "the first says 30 s" grep -qE ' 3[01] s so far$' <<<"$reports"
    expect "the second says 1 min 0 s" grep -qE ' 1 min [0-2] s so far$' <<<"$reports"
    expect "then its failure with its status" \
        grep -qE '^6[2-5] Sleeping: failed after 1 min [0-9]+ s \(status 3\)\. Its log:$' <<<"$out"
    expect "the script ended with it, its status the command's" \
        grep -qE '^6[2-5] status 3$' <<<"$out"
    expect "nothing wrong" lacks WRONG "$out"
    ;;
AShortStepPrintsOnlyItsLine)
    out=$(stamped a_step 0 "Quick" true)
    echo "$out"
    expect "its one line and the script's status, nothing else" \
        [ "$(unstamped "$out")" = $'Quick: done in N s\nstatus 0' ]
    ;;
AFailingStepFailsWithItsStatusAndShowsItsLog)
    out=$(stamped a_step 5 "Failing" sh -c 'echo its output; exit 5')
    echo "$out"
    expect "its failure, its log whole, and its status" \
        [ "$(unstamped "$out")" = $'Failing: failed after N s (status 5). Its log:\nits output\n(end of the log of: Failing)\nstatus 5' ]
    ;;
OnATerminalTheLineIsRewrittenInPlace)
    # 33 s on a terminal: its line rewritten in place each second, and no line of its own at 30 s.
    # Where no pseudo-terminal can be had (a bare chroot without devpts mounted), the step cannot
    # be given a terminal: asked for one first, the case says why and is skipped.
    if ! why=$(script -qec true /dev/null 2>&1 </dev/null); then
        echo "progress_test.sh: Skipped"
        echo "no pseudo-terminal can be had here to give the step a terminal ($why)"
        exit 0
    fi
    out=$(TERM=dumb script -qec "bash -c '. \"$progress\"; step \"Waiting\" sleep 33'" /dev/null | tr -d '\r')
    printf '%s\n' "$out" | sed -n l
    expect "its line showed the time as it went" grep -qE $'\033\\[KWaiting \\.\\.\\. 3[0-2] s' <<<"$out"
    expect "it was rewritten in place, with no line of its own" lacks 'so far' "$out"
    # The shell counts whole seconds, so a 33 s sleep that starts late in a second ends as 34.
    expect "then its end, cleared of it" grep -qE $'\033\\[KWaiting: done in 3[34] s' <<<"$out"
    ;;
*)
    echo "no case $case" >&2
    exit 2
    ;;
esac
[ $failures -eq 0 ]
