#!/usr/bin/env bash
# Makes the demo's start-up pictures: the launch images, from the game's own art (its background colour, its floor
# and the hero sprite drawn large in the middle), one PNG per screen the start-up screen looks for; and the
# loading indicator's wheel, a white ring fading round the circle.
#   games/demo/src/startup-images.sh        (needs ffmpeg)
set -euo pipefail
demo="$(cd "$(dirname "$0")/.." && pwd)"

# name, width and height in pixels, pixels per point
images=(
  "Default.png 320 480 1"
  "Default@2x.png 640 960 2"
  "Default-568h@2x.png 640 1136 2"
  "Default-667h@2x.png 750 1334 2"
  "Default-736h@3x.png 1242 2208 3"
  "Default-Portrait~ipad.png 768 1024 1"
  "Default-Portrait@2x~ipad.png 1536 2048 2"
  "Default-Landscape~ipad.png 1024 768 1"
  "Default-Landscape@2x~ipad.png 2048 1536 2"
)
for entry in "${images[@]}"; do
  read -r name width height scale <<<"$entry"
  floor=$((20 * scale))
  floorTop=$((height - 50 * scale))
  hero=$((128 * scale))
  ffmpeg -v error -y -f lavfi -i "color=c=0xaf334c:s=${width}x${height}" -i "$demo/images/hero.png" \
    -filter_complex "[0]drawbox=x=0:y=${floorTop}:w=${width}:h=${floor}:color=0x594026:t=fill[bg];\
[1]scale=${hero}:${hero}:flags=neighbor[hero];[bg][hero]overlay=(W-w)/2:(H-h)/2,format=rgb24" \
    -frames:v 1 -compression_level 9 "$demo/$name"
done

for entry in "loading_spinner.png 37" "loading_spinner@2x.png 74"; do
  read -r name side <<<"$entry"
  ffmpeg -v error -y -f lavfi -i "color=c=white:s=${side}x${side},format=rgba" \
    -vf "geq=r=255:g=255:b=255:a='if(between(hypot(X-W/2+0.5,Y-H/2+0.5),W*0.28,W*0.46),255*(atan2(Y-H/2+0.5,X-W/2+0.5)+PI)/(2*PI),0)'" \
    -frames:v 1 "$demo/$name"
done
