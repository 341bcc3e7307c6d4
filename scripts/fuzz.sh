#!/usr/bin/env bash
# Explores the three state fuzz targets with libFuzzer, all at once, each for
# SECONDS (600 unless given), from a fresh copy of its committed corpus.
#   scripts/fuzz.sh [SECONDS]
# Builds build-fuzz/ with clang (libFuzzer's coverage, AddressSanitizer and
# UBSan on everything, JUCE and the bundles included). Each target works in
# build-fuzz/corpus/<target>/, logs to build-fuzz/logs/<target>.log and leaves
# what it finds (crash-*, timeout-*, leak-*, oom-*) in
# build-fuzz/artifacts/<target>/. Exits non-zero when any target found
# something.
#
# Inputs grow two ways: libFuzzer's own mutations, kept to 8 KiB for an input
# smaller than that (every fault found so far fits in a few dozen bytes), and
# now and then the targets' own mutator (tests/fuzz/LargeBlocks.h), which
# grows an input into a large state around the check's limits: about 1024
# attributes, 256 elements, 64 references, numbers of 40 digits, and a block
# of about a megabyte. The in-process targets take inputs up to 64 KiB past
# the megabyte limit; the bundle target up to 64 KiB, which reaches every
# count limit: it reads each block a dozen times over (two plug-ins, two ways
# in, the host's base64 around one), and a megabyte there takes seconds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-600}
if [[ ! $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [SECONDS]" >&2
    exit 2
fi

log() { echo "fuzz: $*" >&2; }

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'; }

install_missing() {
    local missing=() p
    for p in "$@"; do installed "$p" || missing+=("$p"); done
    if ((${#missing[@]})); then
        log "installing ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq >&2
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
    fi
}

# Debian's clang, then the runtimes of its own version: libFuzzer and the
# sanitizers live in libclang-rt-<major>-dev.
install_missing clang
clang_major=$(clang -dumpversion | cut -d. -f1)
install_missing "libclang-rt-$clang_major-dev"

build_tree=build-fuzz
build_type=RelWithDebInfo
cmake_options=(-DTALVANO_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
source scripts/configure.sh

targets=(lumtaro_state_fuzz nerrin_state_fuzz bundle_state_fuzz)
cmake --build "$build_tree" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:handle_abort=1
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/sanitizer/ubsan.supp"

max_len_of() {
    case $1 in
        bundle_state_fuzz) echo $((64 * 1024)) ;;
        *) echo $((1024 * 1024 + 64 * 1024)) ;;
    esac
}

# The fuzzers end with the script, also when it is interrupted.
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
for target in "${targets[@]}"; do
    corpus=$build_tree/corpus/$target
    artifacts=$build_tree/artifacts/$target
    rm -rf "$corpus" "$artifacts"
    mkdir -p "$corpus" "$artifacts" "$build_tree/logs"
    cp tests/fuzz/corpus/"$target"/* "$corpus"/
    max_len=$(max_len_of "$target")
    log "$target: $seconds s from $(ls "$corpus" | wc -l) seeds, inputs up to $max_len bytes"
    # Without length control the mutator is offered the whole max_len at
    # once; it keeps libFuzzer's own mutations small itself.
    "$build_tree/tests/fuzz/$target" "$corpus" \
        -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -len_control=0 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" >"$build_tree/logs/$target.log" 2>&1 &
    pids+=($!)
done

found=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    log_file=$build_tree/logs/$target.log
    # A target that fails on a seed has no coverage line yet.
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log_file" | tail -n 1)
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log_file" | tail -n 1 || true)
    findings=$(ls "$build_tree/artifacts/$target")
    largest=$(find "$build_tree/corpus/$target" -type f -printf '%s\n' | sort -n | tail -n 1)
    inputs="max_len $(max_len_of "$target"), largest input kept ${largest:-0} bytes"
    if ((status != 0)) || [ -n "$findings" ]; then
        found=1
        echo "$target: ${executions:-?} executions, ${coverage:-no coverage line}, $inputs, FOUND (exit $status):"
        for f in $findings; do echo "    $build_tree/artifacts/$target/$f"; done
        grep -m 1 -E '^(==[0-9]+==ERROR|.*runtime error:|fuzz: FAULT:|ALARM)' "$log_file" | sed 's/^/    /' || true
        echo "    log: $log_file"
    else
        echo "$target: ${executions:-?} executions, ${coverage:-no coverage line}, $inputs, nothing found"
    fi
done
exit "$found"
