# SPDX-License-Identifier: Zlib
# Runs a build's tests with ctest and counts them from ctest's JUnit file: the reason each skipped
# test gave, and the closing line "N passed, N failed, N skipped". Meant to be sourced.

. "$(dirname "${BASH_SOURCE[0]}")/build.sh"

# The tests run so far by run_tests, for tests_summary.
tests_passed=0 tests_failed=0 tests_skipped=0

# The rooms (folders of tests/, each test labelled with its room's name) that a leg must run, named
# in BRESENHAM_MUST_RUN, say "wayland gnome". The build itself sees to the rest (cmake/rooms.cmake):
# a name that is no room of the build, or a room with no test or whose tools are missing, stops its
# configuration, and a skip of one of their tests fails that test. What is left to ctest's run is a
# room that the run's arguments select no test of, and a build configured for other rooms than
# these: each fails the run too. The tests a leg's system is known not to offer are left out by the
# leg's test preset (CMakePresets.json says why beside each).
must_run=${BRESENHAM_MUST_RUN:-}

# How many tests run at once: three times the cores. A window test counts as two (PROCESSORS 2: the
# program keeps a core busy beside its desktop), yet much of its time goes in waiting, for its
# desktop to start and for a frame to hold, so at one a core the cores stood idle half the time.
# A time bound holds the program to the bare-SDL baseline run beside the same tests, and GNOME's
# tests still run alone (tests/gnome/CMakeLists.txt says why).
test_jobs=$((3 * $(nproc)))

# test_results JUNIT: a line for each test of ctest's JUnit file: its name, and passed, failed or
# skipped with the first line of the reason it gave (the line after GoogleTest's "...: Skipped", or
# ctest's own word). ctest marks as not run both a skip and a test that could not start: only a
# skip (its skip expression or return code matched) or a disabled test counts as skipped.
test_results() {
    perl -0777 -ne '
        sub text {
            my $t = shift // "";
            $t =~ s/&#x([0-9a-fA-F]+);/chr hex $1/ge; $t =~ s/&#([0-9]+);/chr $1/ge;
            $t =~ s/&lt;/</g; $t =~ s/&gt;/>/g; $t =~ s/&quot;/"/g; $t =~ s/&apos;/\x27/g;
            $t =~ s/&amp;/&/g; $t =~ s/\r//g;
            return $t;
        }
        while (/<testcase name="([^"]*)"[^>]*status="([a-z]+)"[^>]*>(.*?)<\/testcase>/sg) {
            my ($name, $status, $body) = (text($1), $2, $3);
            $name =~ s/  # .*//;
            my ($skip) = $body =~ /<skipped message="([^"]*)"/;
            my ($out) = $body =~ /<system-out>(.*?)<\/system-out>/s;
            $out = text($out);
            if ($status eq "run") {
                print "$name\tpassed\t\n";
            } elsif ($status eq "disabled" || ($status eq "notrun" && ($skip // "") =~ /^SKIP_/)) {
                my ($reason) = $out =~ /: Skipped\n(.*)/;
                $reason = "(no reason given)" if defined $reason && $reason =~ /^\[  SKIPPED \]/;
                print "$name\tskipped\t", $reason // text($skip // $status), "\n";
            } else {
                print "$name\tfailed\t\n";
            }
        }' "$1"
}

# run_tests PRESET [CTEST ARGUMENTS...]: runs the tests of ctest's test preset PRESET, test_jobs at
# once unless the arguments say otherwise, its output kept in the build's Testing/ctest.log and
# shown whole when a test fails; then the reason each skipped test gave, which ctest itself does
# not show, and the counts of this run. Its status is non-zero when a test failed, or when a room
# that must run here has no test in this run.
run_tests() {
    local preset=$1 dir status=0 junit configured room name result reason passed=0 failed=0 skipped=0
    shift
    dir=$(test_dir "$preset") || { tests_failed=$((tests_failed + 1)); return 1; }
    junit=$dir/Testing/junit.xml
    rm -f "$junit"
    # The build must have been configured for these rooms (its presets pass BRESENHAM_MUST_RUN on).
    configured=$(sed -n 's/^BRESENHAM_MUST_RUN:[A-Z]*=//p' "$dir/CMakeCache.txt")
    if [ "$(echo $configured)" != "$(echo $must_run)" ]; then
        echo "FAILED: the build in $dir was configured for the rooms that must run \"$configured\"," \
            "but here they are \"$must_run\""
        failed=$((failed + 1))
    fi
    for room in $must_run; do
        [ -z "$(test_names "$preset" -L "^$room\$" "$@")" ] || continue
        echo "FAILED: no test of the $room room runs in $dir with these arguments, and it must run here"
        failed=$((failed + 1))
    done
    STEP_LOG=$dir/Testing/ctest.log step "Testing in $dir" \
        ctest --preset "$preset" --parallel "$test_jobs" "$@" || status=$?
    [ -f "$junit" ] || { tests_failed=$((tests_failed + 1)); return $((status ? status : 1)); }
    while IFS=$'\t' read -r name result reason; do
        case $result in
        passed) passed=$((passed + 1)) ;;
        failed) failed=$((failed + 1)) ;;
        skipped) echo "Skipped $name: $reason"; skipped=$((skipped + 1)) ;;
        esac
    done < <(test_results "$junit")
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

# test_dir PRESET: the build folder of ctest's test preset PRESET, as ctest names it, relative to
# the current folder where it lies within it.
test_dir() {
    local dir
    dir=$(ctest --preset "$1" -N | sed -n 's/^Test project //p') && [ -n "$dir" ] || return 1
    realpath --relative-base=. "$dir"
}

# test_names PRESET [CTEST ARGUMENTS...]: the names of the tests of the build of PRESET that the
# arguments select, one a line.
test_names() {
    local preset=$1
    shift
    ctest --preset "$preset" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p' | sed 's/  # .*//' | sort
}
