# Sourced by build.sh and test.sh: installs what is missing, fetches JUCE and
# configures the one build tree (Release) that both scripts share.
juce_dir=$(scripts/setup.sh)
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DJUCE_DIR="$juce_dir" >/dev/null
