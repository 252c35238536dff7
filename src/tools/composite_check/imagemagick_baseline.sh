#!/bin/bash
# The baseline for docs/compositing.md: ImageMagick flattens each layered
# corpus document's layers (all frames after the first, over white) and the
# result is compared (PSNR) with the stored merged image it reads as frame 0.
# Usage: imagemagick_baseline.sh CORPUS_DIR > baseline.tsv
C=${1:?usage: imagemagick_baseline.sh CORPUS_DIR}
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
awk -F'\t' 'NR>1 && $9!="no" && $12>0 && $2!="" {print $1}' $C/manifest.tsv | while read f; do
  p=$(timeout 60 bash -c "convert '$C/files/$f[0]' -alpha off -depth 8 '$T/m.ppm' 2>/dev/null && convert '$C/files/$f' -delete 0 -background white -layers flatten -alpha off -depth 8 '$T/c.ppm' 2>/dev/null && compare -metric PSNR '$T/m.ppm' '$T/c.ppm' null: 2>&1")
  echo -e "$f\t${p:-failed}"
done
