#!/usr/bin/env bash
# Builds the fuzz harnesses of fuzz/ (clang-14, libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, in
# build-fuzz/) and runs them.
#   scripts/fuzz.sh [--time SECONDS] [--jobs N] [NAME...]
#       fuzzes each harness (all when none is named) for SECONDS (default 60), N harnesses at a time (default 1).
#       New inputs go to build-fuzz/corpus/NAME/, faults to build-fuzz/findings/NAME/; fuzz/corpus/NAME/ is read.
#   scripts/fuzz.sh --corpus [NAME...]
#       runs each harness once over its stored corpus, fuzz/corpus/NAME/ (seeds and the inputs of faults found);
#       fails when any input crashes, trips a sanitizer or hangs. CI runs this.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=fuzz
seconds=60
jobs=1
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --corpus) mode=corpus ;;
    --time) seconds=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) names+=("$1") ;;
  esac
  shift
done
if [ ${#names[@]} -eq 0 ]; then
  for source in fuzz/*_fuzzer.cpp; do
    name=${source#fuzz/}
    names+=("${name%_fuzzer.cpp}")
  done
fi

scripts/install-deps.sh
build=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DZR_FUZZ=ON -DZR_BUILD_TESTS=OFF -DZR_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --target "${names[@]/%/_fuzzer}"

export ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Standard output is closed: the readers report each refused input there. A single input may take up to 25 s and
# 4 GiB, unless fuzz/NAME.options (libFuzzer flags, one a line) says otherwise.
common=(-close_fd_mask=1 -timeout=25 -rss_limit_mb=4096 -malloc_limit_mb=4096 -print_final_stats=1)

# Runs one harness; its output goes to build-fuzz/logs/NAME.log, and the executions it made are printed.
run() {
  local name=$1
  shift
  local program="$build/fuzz/${name}_fuzzer" log="$build/logs/$name.log" own=()
  [ -f "fuzz/$name.options" ] && mapfile -t own < <(grep -v '^#' "fuzz/$name.options")
  mkdir -p "$build/logs"
  if "$program" "${common[@]}" "${own[@]}" "$@" > "$log" 2>&1; then
    echo "$name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') executions, no finding"
  else
    echo "$name: FAILED (see $log)"
    grep -m 3 -E 'ERROR|SUMMARY|fuzz check failed|Test unit written' "$log" || true
    return 1
  fi
}

failed=0
if [ "$mode" = corpus ]; then
  for name in "${names[@]}"; do
    corpus="fuzz/corpus/$name"
    if [ ! -d "$corpus" ]; then
      echo "$name: no stored corpus in $corpus"
      failed=1
      continue
    fi
    run "$name" -runs=0 "$corpus" || failed=1
  done
else
  pending=()
  for name in "${names[@]}"; do
    mkdir -p "$build/corpus/$name" "$build/findings/$name" "fuzz/corpus/$name"
    run "$name" -max_total_time="$seconds" -artifact_prefix="$root/$build/findings/$name/" \
      "$build/corpus/$name" "fuzz/corpus/$name" &
    pending+=($!)
    if [ ${#pending[@]} -ge "$jobs" ]; then
      wait "${pending[0]}" || failed=1
      pending=("${pending[@]:1}")
    fi
  done
  for pid in "${pending[@]}"; do wait "$pid" || failed=1; done
fi
exit $failed
