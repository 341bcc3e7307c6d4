#!/usr/bin/env bash
# Installs what is missing, builds everything (bundles, tests, benchmarks) and
# runs every test through ctest. Editor tests get a virtual display.
#   ./test.sh             the tree in build/
#   ./test.sh --sanitize  a second tree in build-sanitize/, built with
#                         AddressSanitizer, LeakSanitizer and UBSan; any report
#                         fails the run
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

build_tree=build
cmake_options=()
for arg in "$@"; do
    case "$arg" in
        --sanitize) build_tree=build-sanitize; build_type=RelWithDebInfo; cmake_options=(-DTALVANO_SANITIZE=ON) ;;
        *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
    esac
done

source scripts/configure.sh
cmake --build "$build_tree"

if [ -z "${DISPLAY:-}" ]; then
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY=$display
    sleep 1
fi

summary=$build_tree/Testing/test-sh-summary.log
log=$build_tree/Testing/Temporary/LastTest.log
mkdir -p "$(dirname "$summary")"
status=0
ctest --test-dir "$build_tree" --no-tests=error --output-on-failure | tee "$summary" || status=$?

# Each sanitizer report ends its test executable with a failure; name them all
# at the end, where they are not lost among the test output.
if [ "$build_tree" = build-sanitize ]; then
    reports=$(scripts/sanitizer-reports.sh "$log")
    if [ -n "$reports" ]; then
        echo "test.sh: FAILED, sanitizer reports:" >&2
        echo "$reports" >&2
        exit 1
    fi
fi
((status == 0)) || exit "$status"

# A skipped test has checked nothing, so a skip fails the run as a failure
# does. Only a deliberate rewrite of the references may skip: the tests that
# compare against them stand aside while they are being rewritten.
if grep -q '^The following tests did not run:' "$summary"; then
    if [ "${UPDATE_REFERENCE_RENDERS:-}" = 1 ] || [ "${UPDATE_GOLDEN:-}" = 1 ]; then
        echo "test.sh: tests skipped while references are rewritten"
    else
        echo "test.sh: FAILED, tests were skipped:" >&2
        grep -hE '^\[  SKIPPED \] [^ ]+\.[^ ]+' "$log" | grep -v ' ms)$' | sort -u >&2 || true
        exit 1
    fi
fi
