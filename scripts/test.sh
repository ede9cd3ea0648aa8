#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh            the normal build (optimised, with debugging information) and every test, in build/
#   scripts/test.sh --sanitize the AddressSanitizer + UndefinedBehaviorSanitizer build and every test, with every fuzz
#                              harness replayed over its stored inputs (fuzz/corpus/), in build-asan/
#   scripts/test.sh --threads  the ThreadSanitizer build of the tests that run work on several threads (game
#                              controllers, main queue and loop, URL loading, the game view controller, deciphering,
#                              pgf documents, table files, user defaults, the metrics store and uploads, the
#                              game-services store and pending file), in build-tsan/
#   scripts/test.sh --release  the optimised build (CMAKE_BUILD_TYPE=Release) of the player, its tools and the
#                              benchmarks, in build-release/, then the demo played headless with it
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build
flags=(-DZR_BUILD_BENCH=OFF)
mode=${1:-}
# The sanitizer builds keep line tables only: all their reports need, and they compile and link in far less time.
lines_only=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)
if [ "$mode" = "--sanitize" ]; then
  build=build-asan
  flags=(-DZR_SANITIZE=ON -DZR_FUZZ_REPLAY=ON -DZR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug "${lines_only[@]}")
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
elif [ "$mode" = "--release" ]; then
  build=build-release
  flags=(-DCMAKE_BUILD_TYPE=Release -DZR_BUILD_TESTS=OFF)
elif [ "$mode" = "--threads" ]; then
  build=build-tsan
  flags=(-DZR_TSAN=ON -DZR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug "${lines_only[@]}")
  export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/scripts/tsan.supp"
  targets=(controllers_test ZRMainQueueTest ZRUrlLoaderTest ZRMainLoopTest shell_test data_tests pgf_tests
    tables_files_tests ZRUserDefaultsTest TallyraDatabaseTest UploaderThreadTest TelemetryLifecycleTest ZRAnalyticsTest
    game_center_test crosspromo_bar_test)
elif [ -n "$mode" ]; then
  echo "usage: scripts/test.sh [--sanitize | --threads | --release]" >&2
  exit 2
fi
cmake -S . -B "$build" -G Ninja "${flags[@]}" > /dev/null
export ALSOFT_DRIVERS=null
if [ "$mode" = "--threads" ]; then
  cmake --build "$build" --target "${targets[@]}"
  # Two programs at a time: each is mostly one thread waiting on others.
  printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} sh -c \
    'exec "$(find "$1/tests" -type f -name "$2" -perm -u+x | head -n 1)" > "$1/$2.log" 2>&1 || { cat "$1/$2.log"; exit 1; }' \
    sh "$build" {}
  echo "ThreadSanitizer: ${#targets[@]} test programs passed"
elif [ "$mode" = "--release" ]; then
  cmake --build "$build"
  scripts/smoke.sh "$build"
else
  cmake --build "$build"
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
