#!/usr/bin/env bash
# Plays the demo headless with the player of a build folder, in XDG folders of its own, through the start-up screen
# and the taps of the README's picture, and checks that it ends well and writes its last frame.
#   scripts/smoke.sh BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/smoke.sh BUILD_FOLDER}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
shot="$home/last.png"
output=$(env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" \
  TMPDIR="$home" ALSOFT_DRIVERS=null "$build/apps/zrplayer/zrplayer" --headless --device 320x480@1 --frames 450 \
  --events tests/fixtures/player/taps.events --screenshot "$shot" games/demo 2>&1) || {
  echo "$output"
  echo "smoke run: the player failed"
  exit 1
}
for expected in "SUCCESS load engine from" "demo: touch 1 plays the sound" "zrplayer: played 450 frames"; do
  if ! grep -qF "$expected" <<< "$output"; then
    echo "$output"
    echo "smoke run: no \"$expected\" in the player's output"
    exit 1
  fi
done
if grep -qE "Lua Error|AddressSanitizer|runtime error" <<< "$output" || [ ! -s "$shot" ]; then
  echo "$output"
  echo "smoke run: a script error, or no last frame"
  exit 1
fi
echo "smoke run: the demo played 450 frames headless with $build/apps/zrplayer/zrplayer and wrote its last frame"
