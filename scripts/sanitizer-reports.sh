#!/usr/bin/env bash
# Prints the sanitizer reports in a ctest log (Testing/Temporary/LastTest.log),
# each under the test executable and the gtest case (or replayed fuzz input)
# that made it:
# AddressSanitizer's and LeakSanitizer's error lines, UBSan's runtime errors,
# libstdc++'s failed checks and the first leaks, and the summaries. Each
# report's stack is shown from the top down to the first frame in our own
# sources, where the fault is to be mended (a few frames at least, at most 16
# when none of them is ours). Prints nothing when there are none.
#   scripts/sanitizer-reports.sh LOG [SOURCE_ROOT]
# SOURCE_ROOT, the checkout the tree was built from, defaults to this one.
set -euo pipefail

log=$1
# The path as given, not resolved through links: CMake, configured from the
# checkout by test.sh, names the sources to the compiler that way.
root=${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

awk -v root="$root" '
    BEGIN {
        n = split("engine ui plugins tests", dirs, " ")
        for (i = 1; i <= n; ++i) ours[i] = root "/" dirs[i] "/"
        maxFrames = 16
    }
    function show(line,   where) {
        where = testCase == "" ? test : test ", " testCase
        if (where != shown) { print "in " where ":"; shown = where }
        print "  " line
    }
    function isOurs(line,   i) {
        for (i = 1; i <= n; ++i) if (index(line, ours[i])) return 1
        return 0
    }
    # The stack of the report just shown follows it, perhaps after a line on the
    # access or UBSan'"'"'s note on the memory around it.
    function expectStack(atLeast) {
        minFrames = atLeast; stackWanted = 1; inStack = 0; shownFrames = 0; reachedOurs = 0
    }
    / Testing: /                       { test = $NF; testCase = ""; leaks = 0; stackWanted = 0; next }
    # Leaks are found at exit, after the last case has ended.
    /^\[ RUN      \] /                  { testCase = $NF; next }
    # A fuzz target replaying its corpus names each input before running it.
    /^fuzz replay: \//                 { testCase = $NF; next }
    /^\[==========\] .* ran\./          { testCase = ""; next }
    # libstdc++ (and assert) print the failed check, then abort; AddressSanitizer
    # reports the abort with its stack.
    /: Assertion [`'"'"'].*'"'"' failed\.$/ { show($0); next }
    # A fuzz target says which of its rules an input broke, then aborts.
    /^fuzz: FAULT: /                   { show($0); next }
    /ERROR: [A-Za-z]+Sanitizer/        { show($0); expectStack(1); next }
    /: runtime error: /                { show($0); expectStack(4); next }
    /^(Direct|Indirect) leak of /      { if (++leaks <= 2) { show($0); expectStack(6) } else stackWanted = 0
                                         next }
    /^SUMMARY: [A-Za-z]+Sanitizer/     { if (leaks > 2) show("(" leaks - 2 " more leaks)")
                                         show($0); stackWanted = 0; next }
    stackWanted && /^ +#[0-9]+ /       { show($0); inStack = 1; ++shownFrames
                                         if (isOurs($0)) reachedOurs = 1
                                         if ((reachedOurs && shownFrames >= minFrames) || shownFrames >= maxFrames)
                                             stackWanted = 0
                                         next }
    stackWanted && inStack             { stackWanted = 0 }
' "$log"
