#!/usr/bin/env bash
# Installs what is missing, builds everything (bundles, tests, benchmarks) and
# runs every test through ctest. Editor tests get a virtual display.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

source scripts/configure.sh
cmake --build build

if [ -z "${DISPLAY:-}" ]; then
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY=$display
    sleep 1
fi

summary=build/Testing/test-sh-summary.log
mkdir -p "$(dirname "$summary")"
ctest --test-dir build --no-tests=error --output-on-failure | tee "$summary"

# A skipped test has checked nothing, so a skip fails the run as a failure
# does. Only a deliberate rewrite of the references may skip: the tests that
# compare against them stand aside while they are being rewritten.
if grep -q '^The following tests did not run:' "$summary"; then
    if [ "${UPDATE_REFERENCE_RENDERS:-}" = 1 ] || [ "${UPDATE_GOLDEN:-}" = 1 ]; then
        echo "test.sh: tests skipped while references are rewritten"
    else
        echo "test.sh: FAILED, tests were skipped:" >&2
        grep -hE '^\[  SKIPPED \] [^ ]+\.[^ ]+' build/Testing/Temporary/LastTest.log | grep -v ' ms)$' | sort -u >&2 || true
        exit 1
    fi
fi
