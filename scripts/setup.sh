#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and unpacks
# JUCE 8.0.6 from Debian's trixie source package into .deps/. Prints nothing on
# stdout but the JUCE directory, so callers can capture it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"
juce_version=8.0.6
juce_dir="$deps/juce-$juce_version"

log() { echo "setup: $*" >&2; }

packages=(
    build-essential cmake ninja-build pkg-config dpkg-dev xz-utils
    libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if ((${#missing[@]})); then
    log "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# The mirror this machine already uses for bookworm, read from its own apt
# configuration (deb822 .sources files first, then one-line lists).
find_mirror() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            BEGIN { RS=""; FS="\n" }
            {
                uri=""; ok=0; deb=0
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^URIs:/)   { split($i, a, /[ \t]+/); uri = a[2] }
                    if ($i ~ /^Types:/ && $i ~ /[ \t]deb([ \t]|$)/) deb = 1
                    if ($i ~ /^Suites:/ && $i ~ /[ \t]bookworm([ \t]|$)/) ok = 1
                    if ($i ~ /^Enabled:[ \t]*no/) ok = 0
                }
                if (ok && deb && uri != "") { print uri; exit }
            }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" && $0 ~ /[ \t]bookworm[ \t]/ {
                 for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; exit }
             }' "$f"
    done
}

if [ ! -f "$juce_dir/CMakeLists.txt" ]; then
    mirror=$(find_mirror | head -n 1)
    [ -n "$mirror" ] || { log "no bookworm mirror found in the apt configuration"; exit 1; }
    work="$deps/apt"
    rm -rf "$work"
    mkdir -p "$work/lists/partial" "$work/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" > "$work/sources.list"
    apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root)
    log "fetching JUCE $juce_version source package"
    apt-get "${apt_opts[@]}" -qq update >&2
    (cd "$work/src" && apt-get "${apt_opts[@]}" -qq source --download-only juce >&2)
    dsc=$(ls "$work/src"/juce_"$juce_version"*.dsc 2>/dev/null | head -n 1)
    [ -n "$dsc" ] || { log "trixie does not offer juce $juce_version"; ls "$work/src" >&2; exit 1; }
    rm -rf "$juce_dir.tmp"
    dpkg-source -x "$dsc" "$juce_dir.tmp" >&2
    mv "$juce_dir.tmp" "$juce_dir"
    rm -rf "$work"
fi

echo "$juce_dir"
