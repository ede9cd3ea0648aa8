#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh            the normal build, in build/
#   scripts/test.sh --sanitize the AddressSanitizer + UndefinedBehaviorSanitizer build, in build-asan/
#   scripts/test.sh --threads  the ThreadSanitizer build of the tests that run work on several threads (game
#                              controllers, main queue and loop, URL loading, the game view controller, deciphering,
#                              pgf documents, table files, user defaults, the metrics store and uploads, the
#                              game-services store and pending file), in build-tsan/
#   scripts/test.sh --release  the optimised build (CMAKE_BUILD_TYPE=Release), in build-release/
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DZR_SANITIZE=ON -DZR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
elif [ "${1:-}" = "--release" ]; then
  build=build-release
  flags=(-DCMAKE_BUILD_TYPE=Release)
elif [ "${1:-}" = "--threads" ]; then
  build=build-tsan
  flags=(-DZR_TSAN=ON -DZR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/scripts/tsan.supp"
  targets=(controllers_test ZRMainQueueTest ZRUrlLoaderTest ZRMainLoopTest shell_test data_tests pgf_tests
    tables_files_tests ZRUserDefaultsTest TallyraDatabaseTest UploaderThreadTest TelemetryLifecycleTest ZRAnalyticsTest
    game_center_test crosspromo_bar_test)
fi
cmake -S . -B "$build" -G Ninja "${flags[@]}" > /dev/null
export ALSOFT_DRIVERS=null
if [ -n "${targets:-}" ]; then
  cmake --build "$build" --target "${targets[@]}"
  for target in "${targets[@]}"; do
    "$(find "$build/tests" -type f -name "$target" -perm -u+x | head -n 1)"
  done
else
  cmake --build "$build"
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
