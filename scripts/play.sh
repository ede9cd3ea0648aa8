#!/usr/bin/env bash
# Installs what is missing, builds the player and plays a bundle.
#   scripts/play.sh                      the demo, 900 frames (5 s of start-up screen, then 10 s of game time), its last frame in build/demo.png
#   scripts/play.sh [zrplayer args]      anything zrplayer takes, e.g. --frames 420 games/demo
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja > /dev/null
cmake --build build --target zrplayer
[ $# -eq 0 ] && set -- --device 320x480@1 --frames 900 --events games/demo/demo.events --screenshot build/demo.png games/demo
exec build/apps/zrplayer/zrplayer "$@"
