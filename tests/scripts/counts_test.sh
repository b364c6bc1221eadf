#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# usage: counts_test.sh SOURCE_DIR CASE
# scripts/tests.sh's counts and the rooms a leg must run, fed known cases: a small project of rooms
# whose tests pass, fail and skip (fixture/), built with the project's own presets and
# cmake/rooms.cmake and run as scripts/test runs a pass (build_in, run_tests, tests_summary). Each
# case names the rooms built, those that must run, ctest's arguments, and what the run must show:
# its status, its closing line and lines it must print. Exits 0 when the case holds, 1 with what
# was seen when it does not.
set -uo pipefail
source_dir=$1 case=$2
# The step logs of this run, not those of the step this test may run in.
unset STEP_LOG

# The fixture, with the project's presets, rooms (cmake/rooms.cmake and what it builds in) and
# desktops' detection (cmake/desktops.cmake) beside it, in a folder of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/tests/scripts/fixture/." "$work/"
mkdir "$work/cmake"
cp "$source_dir/cmake/rooms.cmake" "$source_dir/cmake/desktops.cmake" "$source_dir/cmake/skips_fail.cpp" \
    "$work/cmake/"
cp "$source_dir/CMakePresets.json" "$work/"

# a_run ROOMS MUST_RUN [CTEST ARGUMENTS...]: the fixture built with ROOMS (a CMake list) and its
# tests run, MUST_RUN in BRESENHAM_MUST_RUN; its output, then "status N".
a_run() {
    local rooms=$1 must_run=$2
    shift 2
    (cd "$work" && BRESENHAM_MUST_RUN=$must_run bash -c '
        . "$0/scripts/tests.sh"
        rooms=$1
        shift
        build_in plain -DFIXTURE_ROOMS="$rooms"
        status=0
        run_tests plain "$@" || status=$?
        tests_summary
        exit $status' "$source_dir" "$rooms" "$@" 2>&1)
    echo "status $?"
}

# The case: ROOMS, MUST_RUN and ctest's arguments; then the status (0, or "non-zero"), the closing
# line ("none" where the run stops before one) and the lines it must print, one a line.
args=()
case $case in
EachTestIsCountedAsItEndedWithItsSkipsReasons)
    rooms="passes;skips;fails" must_run="" status=non-zero closing="2 passed, 1 failed, 3 skipped"
    lines="In build: passed 2, failed 1, skipped 3
Skipped Skips.WithAReason: what GoogleTest was told
Skipped Skips.OnItsOutput: what the output says
Skipped Skips.OnItsStatus: SKIP_RETURN_CODE=77" ;;
RoomsThatMustRunAndPassPassTheRun)
    rooms="passes;skips" must_run="passes" status=0 closing="2 passed, 0 failed, 3 skipped"
    lines="In build: passed 2, failed 0, skipped 3" ;;
ASkipInARoomThatMustRunFailsIt)
    rooms="passes;skips" must_run="passes skips" status=non-zero closing="2 passed, 3 failed, 0 skipped"
    lines="In build: passed 2, failed 3, skipped 0" ;;
ARoomThatMustRunWithNoTestStopsTheConfiguration)
    rooms="passes;empty" must_run="passes empty" status=non-zero closing=none
    lines="The empty tests must run here (BRESENHAM_MUST_RUN), but this build has none of them." ;;
ARoomThatMustRunLeftOutByTheArgumentsFailsTheRun)
    rooms="passes;skips" must_run="passes" args=(-L '^skips$') status=non-zero
    closing="0 passed, 1 failed, 3 skipped"
    lines="FAILED: no test of the passes room runs in build with these arguments, and it must run here" ;;
AnUnknownRoomThatMustRunStopsTheConfiguration)
    rooms="passes;skips" must_run="passes skip" status=non-zero closing=none
    lines='BRESENHAM_MUST_RUN names the room "skip", which this build has not (its rooms: passes skips)' ;;
ARoomWithoutItsToolsSaysSoInItsOneSkip)
    rooms="passes;tools" must_run="passes" status=0 closing="2 passed, 0 failed, 1 skipped"
    lines="Skipped Tools.NotRunWithoutThem: the fixture's tools are not installed here (missing: bresenham-fixture-tool-nowhere)" ;;
ARoomThatMustRunWithoutItsToolsStopsTheConfiguration)
    rooms="passes;tools" must_run="passes tools" status=non-zero closing=none
    lines="Fixture tests must run here (BRESENHAM_MUST_RUN), but the fixture's tools are not installed (missing: bresenham-fixture-tool-nowhere)" ;;
AMustRunVariableThatTheBuildDoesNotReadFailsTheRun)
    # The presets misspelling the variable they pass on: the build knows no room that must run.
    misspelt=BRESENHAM_MUSTRUN
    sed -i "s/\$env{BRESENHAM_MUST_RUN}/\$env{$misspelt}/" "$work/CMakePresets.json"
    grep -qF "\$env{$misspelt}" "$work/CMakePresets.json" || { echo "the presets name no \$env{BRESENHAM_MUST_RUN}"; exit 1; }
    rooms="passes;skips" must_run="passes skips" status=non-zero closing="2 passed, 1 failed, 3 skipped"
    lines="FAILED: the build in build was configured for the rooms that must run \"\", but here they are \"passes skips\"" ;;
*)
    echo "no case $case" >&2
    exit 2 ;;
esac

out=$(a_run "$rooms" "$must_run" "${args[@]}")
echo "$out"
failures=0
expect() { # DESCRIPTION TEST...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "NOT OK: $what"; failures=$((failures + 1)); fi
}
seen_status=$(tail -1 <<<"$out")
if [ "$status" = 0 ]; then
    expect "its status 0" [ "$seen_status" = "status 0" ]
else
    expect "its status non-zero" grep -qE '^status [1-9][0-9]*$' <<<"$seen_status"
fi
counts=$(grep -E '^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$' <<<"$out")
if [ "$closing" = none ]; then
    expect "no closing line, the run stopped before its tests" [ -z "$counts" ]
else
    expect "its closing line \"$closing\"" [ "$counts" = "$closing" ]
fi
# CMake wraps its messages: the lines are looked for in the output with its spaces and line ends
# taken as one space.
flat=$(tr -s '[:space:]' ' ' <<<"$out")
while IFS= read -r line; do
    expect "it says: $line" grep -qF -- "$line" <<<"$flat"
done <<<"$lines"
[ $failures -eq 0 ]
