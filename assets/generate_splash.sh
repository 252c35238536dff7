#!/usr/bin/env bash
# Draws the splash picture Splash/tessavane.png with ImageMagick: a band of
# tiles (the tessellation the name alludes to) above the product name. Run it
# again after changing the drawing and commit the resulting PNG.
set -euo pipefail
cd "$(dirname "$0")"
font_dir=/usr/share/fonts/truetype/liberation   # fonts-liberation
out=Splash/tessavane.png
mkdir -p Splash

tiles=()
for row in 0 1 2; do
  for col in $(seq -1 11); do
    x=$((col * 30 + (row % 2) * 15 - 15)); y=$((row * 26))
    shade=$(( (row * 5 + col * 3 + 12) % 4 ))
    colour=("#1f4e79" "#2e75b6" "#4a90c8" "#9dc3e6")
    tiles+=(-fill "${colour[$shade]}" -draw "polygon $x,$((y + 26)) $((x + 15)),$y $((x + 30)),$((y + 26))")
    tiles+=(-fill "${colour[$(((shade + 2) % 4))]}" -draw "polygon $((x + 15)),$y $((x + 45)),$y $((x + 30)),$((y + 26))")
  done
done

convert -size 330x200 xc:white "${tiles[@]}" \
  -fill "#1f4e79" -font "$font_dir/LiberationSans-Bold.ttf" -pointsize 38 \
  -gravity northwest -annotate +22+100 "Tessavane" \
  -fill "#595959" -font "$font_dir/LiberationSans-Regular.ttf" -pointsize 15 \
  -annotate +24+148 "Photoshop documents to PNG, in batches" \
  -dither None -colors 32 -fuzz 2% -fill white -opaque white -strip "PNG8:$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
