#!/bin/sh
# Regenerates the PNG application icons from the scalable drawing.
# Run after editing the SVG; the PNGs are kept in the repository so that a build
# needs no SVG renderer. Needs rsvg-convert (Debian: librsvg2-bin).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
id=io.github.tavrin.TavrinUtility
svg="$here/icons/hicolor/scalable/apps/$id.svg"

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render-icons.sh: rsvg-convert not found (install librsvg2-bin)" >&2
    exit 1
}

for size in 16 22 24 32 48 64 128 256; do
    out="$here/icons/hicolor/${size}x${size}/apps/$id.png"
    mkdir -p "$(dirname "$out")"
    rsvg-convert --width "$size" --height "$size" --format png --output "$out" "$svg"
    echo "$out"
done
