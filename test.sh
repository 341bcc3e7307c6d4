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

ctest --test-dir build --no-tests=error --output-on-failure
