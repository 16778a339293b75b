#!/usr/bin/env bash
# Builds camview and runs every test: once as built for use, once under AddressSanitizer
# and UndefinedBehaviorSanitizer; then the tests of the pictures once more with the plain
# twins of the fast paths alone; then fuzzes the whole program and its parsers for two
# minutes under both sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)
(( jobs > 4 )) && jobs=4

# ctest in the build folder $1 with the arguments after it. In CI (CI=true) a test that
# skipped fails the run: what every test needs is installed above, so a skip there is a test
# that never ran. Only the native lanes of the exact sums may skip, on a CPU without them
# (label cpu_features): no package brings a CPU's instructions, and their portable build
# checks the same sources on every CPU.
run_ctest() {
  local dir=$1 log
  shift
  log=$(mktemp)
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" | tee "$log" || status=$?
  if [[ "${CI:-}" == true ]]; then
    local allowed skipped
    allowed=$(ctest --test-dir "$dir" -N -L cpu_features | sed -n 's/^[[:space:]]*Test *#[0-9]*: //p')
    skipped=$(sed -n '/The following tests did not run:/,$s/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log" |
              grep -vxF -f <(printf '%s\n' "$allowed") || true)
    if [[ -n "$skipped" ]]; then
      echo "Skipped in CI, where nothing may skip:" >&2
      printf '  %s\n' $skipped >&2
      status=1
    fi
  fi
  rm -f "$log"
  return "$status"
}

echo "== build and test =="
# The benchmarks are built too, so that a change cannot leave them behind unnoticed.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMVIEW_WERROR=ON -DCAMVIEW_TESTS=ON \
  -DCAMVIEW_PYTHON_REQUIRED=ON \
  -DCAMVIEW_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
run_ctest build

# A user's build is the plain Release one, whose optimiser warns where the test builds' does
# not (GCC 12's false overlapping copies): it is built here with warnings as errors too.
echo "== a user's Release build, free of warnings =="
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCAMVIEW_WERROR=ON >/dev/null
cmake --build build-release -j"$jobs"

echo "== build and test under ASan and UBSan =="
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCAMVIEW_SANITIZE=ON -DCAMVIEW_WERROR=ON -DCAMVIEW_TESTS=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest build-sanitize

# The golden traces, the pictures and the exactness tests, labelled "pictures", must come out
# the same through the plain twins: only what they need is built.
echo "== the pictures through the plain twins of the fast paths =="
cmake -S . -B build-plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMVIEW_PLAIN_PATHS=ON -DCAMVIEW_WERROR=ON \
  -DCAMVIEW_TESTS=ON >/dev/null
cmake --build build-plain -j"$jobs" --target core_tests raster_tests screen_tests camview-render png_compare \
  run_figure_writer
run_ctest build-plain -L pictures

echo "== fuzz the whole program for 60 s and each parser for 15 s under ASan and UBSan =="
fuzz/run.sh 60
