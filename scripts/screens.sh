#!/usr/bin/env bash
# Makes the README's pictures of the player's screens again, each drawn by the player of build/ (built first
# when missing): the demo's start-up screen, the demo after three taps, the purchase sheet over the demo, and the compose sheet over the demo
# with its house banner below. Runs headless, in XDG folders of its own that go afterwards, so nothing an earlier run saved
# (launches, purchases) shows in them.
set -euo pipefail
cd "$(dirname "$0")/.."
player=build/apps/zrplayer/zrplayer
if [ ! -x "$player" ]; then
  cmake -S . -B build -G Ninja > /dev/null
  cmake --build build --target zrplayer
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config ALSOFT_DRIVERS=null

shot() {  # PNG, then the player's arguments
  local png=$1
  shift
  rm -rf "${home:?}"/*
  "$player" --headless "$@" --screenshot "$png" games/demo > /dev/null
  echo "made $png"
}

shot docs/startup.png --device 320x480@1 --frames 60
shot docs/demo.png --device 320x480@1 --frames 450 --events tests/fixtures/player/taps.events
shot docs/purchase-sheet.png --device 320x480@1 --frames 340 --events docs/purchase-sheet.events
shot docs/compose-sheet.png --device 320x480@1 --frames 450 --events docs/compose-sheet.events
