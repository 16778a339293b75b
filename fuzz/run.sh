#!/usr/bin/env bash
# Builds camview_fuzz (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz and fuzzes the whole program for a bounded time.
#   fuzz/run.sh [SECONDS]   (default 60)
# The seeds (fuzz/corpus, fuzz/regressions) are copied into build-fuzz/corpus, which keeps
# what the fuzzer adds between runs; nothing is written into the source tree. Exits non-zero
# when the fuzzer finds a crash, a sanitizer report, a leak or a hang.
# CAMVIEW_FUZZ_MAX_LEN changes the largest input (default 1024; a codes record needs 8193).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || (( seconds == 0 )); then
  echo "usage: fuzz/run.sh [SECONDS]" >&2
  exit 2
fi
max_len=${CAMVIEW_FUZZ_MAX_LEN:-1024}
jobs=$(nproc)
(( jobs > 4 )) && jobs=4
build=build-fuzz

echo "== build camview_fuzz (clang, libFuzzer, ASan, UBSan) =="
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCAMVIEW_FUZZ=ON -DCAMVIEW_SANITIZE=ON -DCAMVIEW_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target camview_fuzz

corpus=$build/corpus
artifacts=$build/crashes
mkdir -p "$corpus" "$artifacts"
cp fuzz/corpus/* "$corpus"/
find fuzz/regressions -type f ! -name README.md -exec cp {} "$corpus"/ \;
# Whatever is left here is from an earlier run: only this run's findings are reported.
rm -f "$artifacts"/*

echo "== fuzz for ${seconds} s =="
status=0
# The program writes its console lines to standard output: -close_fd_mask=1 drops them.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/fuzz/camview_fuzz" "$corpus" -dict=fuzz/keys.dict -max_len="$max_len" -timeout=30 \
  -max_total_time="$seconds" -close_fd_mask=1 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" || status=$?

found=$(find "$artifacts" -type f | sort)
if (( status != 0 )) || [[ -n $found ]]; then
  echo >&2
  echo "camview_fuzz found a failure (exit status $status). The input that shows it:" >&2
  if [[ -n $found ]]; then
    printf '  %s\n' $found >&2
  else
    echo "  (none saved: see the fuzzer's output above)" >&2
  fi
  echo "Replay it with: $build/fuzz/camview_fuzz FILE" >&2
  echo "Add it to fuzz/regressions/ (a name that says what it does), so that the normal" >&2
  echo "test suite replays it from now on, and fix the fault it shows." >&2
  exit 1
fi
echo "camview_fuzz: no finding in ${seconds} s"
