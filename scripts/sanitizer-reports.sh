#!/usr/bin/env bash
# Prints the sanitizer reports in a ctest log (Testing/Temporary/LastTest.log),
# each under the test that made it: AddressSanitizer's and LeakSanitizer's
# error lines, UBSan's runtime errors and the first leaks, each with the first
# frames of its stack, and the summaries. Prints nothing when there are none.
set -euo pipefail

awk '
    function show(line) {
        if (test != shown) { print "in " test ":"; shown = test }
        print "  " line
    }
    / Testing: /                       { test = $NF; leaks = 0; frames = 0; next }
    /ERROR: [A-Za-z]+Sanitizer/        { show($0); frames = 0; next }
    /: runtime error: /                { show($0); frames = 4; inStack = 0; next }
    /^(Direct|Indirect) leak of /      { if (++leaks <= 2) { show($0); frames = 6; inStack = 0 } next }
    /^SUMMARY: [A-Za-z]+Sanitizer/     { if (leaks > 2) show("(" leaks - 2 " more leaks)")
                                         show($0); frames = 0; next }
    # The stack follows the report, after UBSan'"'"'s note on the memory around it.
    frames > 0 && /^ +#[0-9]+ /        { show($0); --frames; inStack = 1; next }
    frames > 0 && inStack              { frames = 0 }
' "$1"
