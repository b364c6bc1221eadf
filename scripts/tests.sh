# SPDX-License-Identifier: Zlib
# Runs a build's tests with ctest and counts them: the reason each skipped test gave, a skip in a
# room the leg must run counted as a failure, and the closing line "N passed, N failed, N skipped".
# Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/build.sh"

# The tests run so far by run_tests, for tests_summary.
tests_passed=0 tests_failed=0 tests_skipped=0

# The rooms (folders of tests/, each test labelled with its room's name) that must run where a leg
# names them in BRESENHAM_MUST_RUN, say "wayland gnome": every one of their tests must run, and a
# skip of one fails the run, whatever its reason, but for the tests named in BRESENHAM_MAY_SKIP
# (full names, spaces between), which the leg knows its system does not offer and which are still
# shown.
must_run=${BRESENHAM_MUST_RUN:-}
may_skip=${BRESENHAM_MAY_SKIP:-}

# test_results LOG: a line for each test of ctest's LastTest.log: its name, and passed, failed or
# skipped with the first line of the reason it gave.
test_results() {
    tr -d '\r' <"$1" | awk '
        function report() {
            if (name == "") return
            if (skipped) print name "\tskipped\t" reason
            else print name "\t" (passed ? "passed" : "failed") "\t"
            name = ""
        }
        /^[0-9]+\/[0-9]+ Testing: / {
            report()
            name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); sub(/  # .*/, "", name)
            reason = ""; passed = 0; skipped = 0; reading = 0; next
        }
        /: Skipped$/ { reading = 1; next }
        reading { reason = /^\[  SKIPPED \]/ ? "(no reason given)" : $0; reading = 0; next }
        /^Skip (regular expression found|return code)/ { skipped = 1; next }
        /^Test Passed\.$/ { passed = 1; next }
        END { report() }'
}

# run_tests PRESET [CTEST ARGUMENTS...]: runs the tests of the build of PRESET with ctest's test
# preset of that name, its output kept in the build's Testing/ctest.log and shown whole when a test
# fails; then the reason each skipped test gave, which ctest itself does not show, and the counts of
# this run. Its status is non-zero when a test failed, or when a test of a room that must run here
# skipped or did not run.
run_tests() {
    local preset=$1 dir status=0 log results
    shift
    dir=$(preset_dir "$preset")
    log=$dir/Testing/Temporary/LastTest.log
    rm -f "$log"
    STEP_LOG=$dir/Testing/ctest.log step "Testing in $dir" ctest --preset "$preset" "$@" || status=$?
    [ -f "$log" ] || { tests_failed=$((tests_failed + 1)); return $((status ? status : 1)); }
    results=$(test_results "$log")
    # The room of each test that must run here, from the rooms' labels, as these arguments select.
    local -A room_of=() ran=()
    local name room result reason passed=0 failed=0 skipped=0 names
    for room in $must_run; do
        names=$(test_names "$preset" -L "^$room\$" "$@")
        if [ -z "$names" ]; then
            echo "FAILED: no test of the $room room ran in $dir, and it must run here"
            failed=$((failed + 1))
        fi
        while read -r name; do [ -z "$name" ] || room_of[$name]=$room; done <<<"$names"
    done
    while IFS=$'\t' read -r name result reason; do
        [ -n "$name" ] || continue
        ran[$name]=1
        case $result in
        passed) passed=$((passed + 1)) ;;
        failed) failed=$((failed + 1)) ;;
        skipped)
            room=${room_of[$name]:-}
            if [ -n "$room" ] && [[ " $may_skip " != *" $name "* ]]; then
                echo "FAILED: $name skipped, but the $room tests must run here: $reason"
                failed=$((failed + 1))
            else
                echo "Skipped $name: $reason"
                skipped=$((skipped + 1))
            fi ;;
        esac
    done <<<"$results"
    for name in "${!room_of[@]}"; do
        [ -n "${ran[$name]:-}" ] && continue
        echo "FAILED: $name did not run, but the ${room_of[$name]} tests must run here"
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

# test_names PRESET [CTEST ARGUMENTS...]: the names of the tests of the build of PRESET that the
# arguments select, one a line.
test_names() {
    local preset=$1
    shift
    ctest --preset "$preset" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p' | sed 's/  # .*//' | sort
}
