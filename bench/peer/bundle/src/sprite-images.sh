#!/usr/bin/env bash
# Makes the four sprite images both sides draw: 32 x 32 pixels, one red per image, green rising to the right and
# blue downwards, and a transparent rim so that blending shows at the sprites' edges.
#   bench/peer/bundle/src/sprite-images.sh        (needs ffmpeg)
set -euo pipefail
bundle="$(cd "$(dirname "$0")/.." && pwd)"
for index in 1 2 3 4; do
  ffmpeg -v error -y -f lavfi -i "color=c=black:s=32x32,format=rgba" \
    -vf "geq=r='$((60 * index + 40))':g='4*X+100':b='4*Y+60':a='if(gt(X,0)*gt(Y,0)*lt(X,31)*lt(Y,31),255,0)'" \
    -frames:v 1 -compression_level 9 "$bundle/images/sprite$index.png"
done
