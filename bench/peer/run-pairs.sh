#!/usr/bin/env bash
# Runs the player's bundle (bench/peer/bundle) and the peer's game (bench/peer/game) side by side: frames of 1,000,
# 5,000 and 20,000 moving, rotating sprites, and worlds of 200, 1,000 and 3,000 falling boxes. Each size is run in
# pairs, the peer then the player, ROUNDS times, and the medians are printed with the player's time over the
# peer's against the goals. The peer is Debian's `love` package (11.x); it draws into a window of an Xvfb started
# here, both sides on Mesa's software renderer. The player runs headless at 800x600 pixels. Pin the whole run to
# cores of its own for steadier figures (`taskset -c 6,7 bench/peer/run-pairs.sh`).
#   bench/peer/run-pairs.sh [--rounds N] [--player PATH]
#   bench/peer/run-pairs.sh --screenshots DIR     one frame of 1,000 sprites from each side, written to DIR as
#                                                 peer.png and player.png, and how far apart their pixels are
set -euo pipefail
peer_dir="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$peer_dir/../.." && pwd)"
player="$root/build-release/apps/zrplayer/zrplayer"
rounds=5
screenshots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --player) player="$2"; shift 2 ;;
    --screenshots) screenshots="$2"; shift 2 ;;
    *) echo "usage: $0 [--rounds N] [--player PATH] [--screenshots DIR]" >&2; exit 2 ;;
  esac
done

if ! command -v love > /dev/null; then
  echo "bench/peer: the peer is not installed (Debian's package: apt-get install -y love); no pairs were run"
  exit 0
fi
for tool in Xvfb ffmpeg; do
  command -v "$tool" > /dev/null || { echo "bench/peer: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$player" ] || { echo "bench/peer: no player at $player (build it: cmake --build build-release --target zrplayer)" >&2; exit 1; }

work="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# One display for every peer run, on the first free number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "bench/peer: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
display=":$(head -n 1 "$work/display")"

warmup=120
frames=300
steps=600

# Both sides on the software renderer, saving nothing outside the work folder.
common_env=(HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
            LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null)

# The frames a side times: a world's steps from its drop, or sprite frames after the warm-up's.
timed_frames() {
  if [ "$1" = bodies ]; then echo "$steps"; else echo "$frames"; fi
}
# run_peer|run_player BENCH COUNT [VARIABLE=value...]: the side's output.
run_peer() {
  local bench="$1" count="$2"
  shift 2
  env "${common_env[@]}" DISPLAY="$display" PEER_BENCH="$bench" PEER_COUNT="$count" PEER_WARMUP="$warmup" \
    PEER_FRAMES="$(timed_frames "$bench")" "$@" love "$peer_dir/game" 2>&1
}
# The player plays the start-up screen's 300 frames before the game's first, then the bundle's frames and some to
# spare.
player_options=()
run_player() {
  local bench="$1" count="$2"
  shift 2
  local played=$((300 + warmup + $(timed_frames "$bench") + 60))
  env "${common_env[@]}" PEER_BENCH="$bench" PEER_COUNT="$count" PEER_WARMUP="$warmup" \
    PEER_FRAMES="$(timed_frames "$bench")" "$@" \
    "$player" --headless --device 800x600@1 --frames "$played" "${player_options[@]}" "$peer_dir/bundle" 2>&1
}

if [ -n "$screenshots" ]; then
  mkdir -p "$screenshots"
  # Both stop moving after 200 frames, so the player's last frame and the peer's show the same moment.
  run_peer sprites 1000 PEER_STILL_AFTER=200 PEER_SCREENSHOT="$screenshots/peer.png" > /dev/null
  player_options+=(--screenshot "$screenshots/player.png")
  run_player sprites 1000 PEER_STILL_AFTER=200 > /dev/null
  echo "bench/peer: a frame of 1000 sprites from each side, in $screenshots (peer.png, player.png):"
  ffmpeg -hide_banner -i "$screenshots/peer.png" -i "$screenshots/player.png" -lavfi "psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR \(.*\)/  peak signal to noise, in dB (identical: inf): \1/p'
  exit 0
fi

echo "bench/peer: $rounds pairs a size, the peer first; player $player; peer $(love --version 2>&1 | head -n 1)"
# measure peer|player BENCH COUNT: runs that side once and prints the milliseconds it printed; the line it printed is
# kept in $work/last-SIDE.
measure() {
  local side="$1" bench="$2" count="$3" out
  out="$("run_$side" "$bench" "$count")" || true
  grep "^$bench $count: " <<< "$out" > "$work/last-$side" || true
  local figure
  figure="$(sed -n 's/^[a-z]* [0-9]*: \([0-9.]*\) ms a .*/\1/p' "$work/last-$side" | head -n 1)"
  [ -n "$figure" ] || { echo "bench/peer: the $side printed no figure:" >&2; echo "$out" >&2; exit 1; }
  echo "$figure"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

report() {
  local bench="$1" count="$2" title="$3" goal="$4"
  local peer_times=() player_times=()
  for _ in $(seq "$rounds"); do
    peer_times+=("$(measure peer "$bench" "$count")")
    player_times+=("$(measure player "$bench" "$count")")
  done
  awk -v title="$title" -v goal="$goal" -v player="$(printf '%s\n' "${player_times[@]}" | median)" \
      -v peer="$(printf '%s\n' "${peer_times[@]}" | median)" -v players="${player_times[*]}" \
      -v peers="${peer_times[*]}" 'BEGIN {
    ratio = player / peer
    printf "%s: %.3f ms against %.3f ms (medians; player %s, peer %s): %.2fx the time", title, player, peer,
           players, peers, ratio
    if (goal != "") printf "; goal at most %.1fx: %s", goal, ratio <= goal ? "met" : "NOT met"
    printf "\n"
  }'
  # Worlds that fell alike end alike.
  if [ "$bench" = bodies ]; then
    echo "  the boxes' mean height at the end: $(sed -n 's/.*mean height \([0-9.]*\).*/\1/p' "$work/last-player") pixels" \
         "in the player, $(sed -n 's/.*mean height \([0-9.]*\).*/\1/p' "$work/last-peer") in the peer"
  fi
}
for count in 1000 5000 20000; do
  report sprites "$count" "a frame of $count sprites, the player against the peer" 0.8
done
for count in 200 1000 3000; do
  report bodies "$count" "a step of $count falling boxes, the player against the peer" "$([ "$count" = 3000 ] && echo 0.9)"
done
