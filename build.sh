#!/usr/bin/env bash
# Installs what is missing, then builds the three VST3 bundles into build/vst3/.
#   ./build.sh            build
#   ./build.sh --install  build, then copy the bundles to ~/.vst3
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

install=0
for arg in "$@"; do
    case "$arg" in
        --install) install=1 ;;
        *) echo "usage: $0 [--install]" >&2; exit 2 ;;
    esac
done

source scripts/configure.sh

plugins=(Lumtaro_VST3 LumtaroFX_VST3)
[ -f plugins/NerrinEntry.cpp ] && plugins+=(Nerrin_VST3)
cmake --build build --target "${plugins[@]}"

if ((install)); then
    mkdir -p "$HOME/.vst3"
    for bundle in build/vst3/*.vst3; do
        rm -rf "$HOME/.vst3/$(basename "$bundle")"
        cp -R "$bundle" "$HOME/.vst3/"
        echo "installed $HOME/.vst3/$(basename "$bundle")"
    done
fi
ls -d build/vst3/*.vst3
