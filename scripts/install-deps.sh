#!/usr/bin/env bash
# Installs every Debian package the player and its tests need. Idempotent: when all are present it only checks.
set -euo pipefail

packages=(
  # toolchain and test tools
  build-essential cmake ninja-build pkg-config git mold
  libgtest-dev libgmock-dev libbenchmark-dev
  libgcrypt20-dev  # benchmarks only: the peer of the decipher benchmark
  clang-14 llvm-14 libclang-rt-14-dev  # the fuzz harnesses (libFuzzer)
  sqlite3 luajit
  ffmpeg  # games/demo/src/startup-images.sh draws the demo's start-up pictures
  # engine libraries
  libluajit-5.1-dev lua-socket-dev
  libbox2d-dev libfreeimage-dev zlib1g-dev libminizip-dev
  libvorbis-dev libogg-dev libexpat1-dev libxml2-dev
  libyajl-dev libjansson-dev libsqlite3-dev libutfcpp-dev
  # platform stand-ins
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  libopenal-dev libasound2-dev libsndfile1-dev
  libavformat-dev libavcodec-dev libswresample-dev libswscale-dev libavutil-dev
  libplist-dev libcurl4-openssl-dev
  # telemetry: Unicode letter classes, locale and time-zone names
  libicu-dev
  # the windowed tests: an X server of their own, driven by real X input
  xvfb xauth xdotool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
