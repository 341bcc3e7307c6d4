#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and unpacks
# JUCE 8.0.6 from Debian's trixie source package into .deps/, with Debian's
# patches and then ours (scripts/juce-patches/series) applied. Prints nothing
# on stdout but the JUCE directory, so callers can capture it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"
juce_version=8.0.6
juce_dir="$deps/juce-$juce_version"
source_dir="$deps/src"              # the source package as fetched, kept for re-unpacking
patch_dir="$root/scripts/juce-patches"
stamp_name=.talvano-patches       # in the JUCE directory: which of our patch sets it holds

log() { echo "setup: $*" >&2; }

packages=(
    build-essential cmake ninja-build pkg-config dpkg-dev xz-utils patch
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

# Our patches, in the order they apply, as Debian lists its own.
our_patches() { sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$patch_dir/series" | awk '{ print $1 }'; }

# Names the set of our patches the tree was made with: when it differs from the
# stamp in the tree, the tree is made again.
patch_stamp() {
    local p
    { sha256sum < "$patch_dir/series"
      our_patches | while read -r p; do sha256sum < "$patch_dir/$p"; done
    } | sha256sum | cut -d' ' -f1
}

# Whether the kept source package is whole: its .dsc and every file it names.
source_dsc() {
    local dsc f
    dsc=$(ls "$source_dir"/juce_"$juce_version"*.dsc 2>/dev/null | head -n 1)
    [ -n "$dsc" ] || return 1
    for f in $(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $3 }' "$dsc"); do
        [ -f "$source_dir/$f" ] || return 1
    done
    echo "$dsc"
}

fetch_source() {
    local mirror work
    mirror=$(find_mirror | head -n 1)
    [ -n "$mirror" ] || { log "no bookworm mirror found in the apt configuration"; exit 1; }
    work="$deps/apt"
    rm -rf "$work" "$source_dir"
    mkdir -p "$work/lists/partial" "$source_dir"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" > "$work/sources.list"
    apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root)
    log "fetching JUCE $juce_version source package"
    apt-get "${apt_opts[@]}" -qq update >&2
    (cd "$source_dir" && apt-get "${apt_opts[@]}" -qq source --download-only juce >&2)
    rm -rf "$work"
}

stamp=$(patch_stamp)
if [ ! -f "$juce_dir/CMakeLists.txt" ] || [ "$(cat "$juce_dir/$stamp_name" 2>/dev/null)" != "$stamp" ]; then
    dsc=$(source_dsc) || { fetch_source; dsc=$(source_dsc) || true; }
    [ -n "$dsc" ] || { log "trixie does not offer juce $juce_version"; ls "$source_dir" >&2; exit 1; }

    log "unpacking JUCE $juce_version with Debian's patches and ours"
    new="$juce_dir.tmp"
    rm -rf "$new"
    dpkg-source --no-copy -x "$dsc" "$new" >&2
    for p in $(our_patches); do
        log "applying $p"
        patch -d "$new" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch -s < "$patch_dir/$p" >&2 \
            || { log "$p does not apply"; exit 1; }
    done

    # The build goes by file times, and unpacking gives a file the tarball's old
    # time (a file one of the patches changes, the present time). A file that
    # comes out as it was in the tree being replaced keeps that tree's time; one
    # that differs from it is dated now, even when it comes back to the
    # tarball's content and time, so that the next build compiles again exactly
    # what changed, and not all of JUCE.
    if [ -d "$juce_dir" ]; then
        file_times() { (cd "$1" && find . -type f -printf '%p\t%T@\n'); }
        file_times "$juce_dir" > "$deps/.times"
        file_times "$new" | awk -F '\t' 'NR == FNR { old[$1] = $2; next } old[$1] != $2 { print $1 }' "$deps/.times" - |
            while IFS= read -r f; do
                if [ -f "$juce_dir/$f" ] && cmp -s "$new/$f" "$juce_dir/$f"; then
                    touch -r "$juce_dir/$f" "$new/$f"
                else
                    touch "$new/$f"
                fi
            done
        rm -f "$deps/.times"
    fi

    echo "$stamp" > "$new/$stamp_name"
    rm -rf "$juce_dir"
    mv "$new" "$juce_dir"
fi

echo "$juce_dir"
