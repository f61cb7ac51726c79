#!/bin/sh
# Renders the committed PNG and ICO files from their SVG sources (needs rsvg-convert and
# ImageMagick's convert). Run from this folder after changing a drawing.
set -eu
cd "$(dirname "$0")"
for svg in tabs/*.svg; do
  name=${svg%.svg}
  width=$(sed -n 's/.*<svg[^>]* width="\([0-9]*\)".*/\1/p' "$svg" | head -n 1)
  rsvg-convert -w "$width" -h "$width" "$svg" -o "$name.png"
  rsvg-convert -w $((width * 2)) -h $((width * 2)) "$svg" -o "$name@2x.png"
  rsvg-convert -w $((width * 3)) -h $((width * 3)) "$svg" -o "$name@3x.png"
done
tmp=$(mktemp -d)
rsvg-convert -w 16 -h 16 icons/favicon.svg -o "$tmp/16.png"
rsvg-convert -w 32 -h 32 icons/favicon.svg -o "$tmp/32.png"
convert "$tmp/16.png" "$tmp/32.png" public/favicon.ico
rm -rf "$tmp"
