# Sourced by build.sh and test.sh: installs what is missing, fetches JUCE and
# configures a build tree: `build` (Release), which both scripts share, unless
# the caller names another in build_tree, with its build_type and cmake_options.
juce_dir=$(scripts/setup.sh)
build_tree=${build_tree:-build}
build_type=${build_type:-Release}
generator=()
[ -f "$build_tree/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$build_tree" "${generator[@]}" -DCMAKE_BUILD_TYPE="$build_type" -DJUCE_DIR="$juce_dir" \
    ${cmake_options[@]+"${cmake_options[@]}"} >/dev/null
