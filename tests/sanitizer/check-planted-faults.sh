#!/usr/bin/env bash
# Runs each fault of planted_faults and checks that it ends the program with a
# failure and that test.sh's summary names it: the test and case it happened
# in, what the report says, the function of ours and its file. The ctest log is scanned for reports, so a
# report is printed only when its check fails.
#   check-planted-faults.sh PROGRAM REPORTS_SCRIPT SOURCE_ROOT
set -uo pipefail

program=$1
reports=$2
root=$3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=0

check() {
    local fault=$1 says=$2 function=$3 status summary missing=()
    printf '1/1 Testing: %s\n[ RUN      ] PlantedFaults.%s\n' "$fault" "$fault" >"$log"
    "$program" "$fault" >>"$log" 2>&1
    status=$?
    summary=$("$reports" "$log" "$root")
    if ((status == 0)); then
        missing+=("a failing exit status")
    fi
    grep -qxF -- "in $fault, PlantedFaults.$fault:" <<<"$summary" || missing+=("its test and case")
    grep -qF -- "$says" <<<"$summary" || missing+=("'$says'")
    grep -F -- "$function" <<<"$summary" | grep -qF "$root/tests/sanitizer/PlantedFaults.cpp:" \
        || missing+=("a frame in $function in tests/sanitizer/PlantedFaults.cpp")
    if ((${#missing[@]})); then
        echo "$fault: the run lacks:"
        printf '  %s\n' "${missing[@]}"
        echo "its summary:"
        echo "$summary"
        failed=1
    else
        echo "$fault: caught and named"
    fi
}

check array-member "Assertion '__n < this->size()' failed" readPastArrayMember
check vector-capacity "Assertion '__n < this->size()' failed" readPastVectorSize
check heap-copy "ERROR: AddressSanitizer: heap-buffer-overflow" copyPastHeapBuffer
exit "$failed"
