#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for a bounded time: the whole program for SECONDS, then each
# parser that takes outside input (codes_file, key_script, render_options, fuzz_input) for a
# quarter of that, at least 5 s.
#   fuzz/run.sh [SECONDS]   (default 60: two minutes in all)
# Each target starts from its seeds (fuzz/corpus for the whole program, fuzz/seeds/NAME for
# the parsers) and its regressions, copied into build-fuzz/corpus/NAME, which keeps what the
# fuzzer adds between runs; nothing is written into the source tree. Prints each target's
# inputs per second. Exits non-zero when a fuzzer finds a crash, a sanitizer report, a leak
# or a hang.
# CAMVIEW_FUZZ_MAX_LEN changes the whole program's largest input (default 1024; a codes record
# needs 8193).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || (( seconds == 0 )); then
  echo "usage: fuzz/run.sh [SECONDS]" >&2
  exit 2
fi
parser_seconds=$(( seconds / 4 < 5 ? 5 : seconds / 4 ))
max_len=${CAMVIEW_FUZZ_MAX_LEN:-1024}
jobs=$(nproc)
(( jobs > 4 )) && jobs=4
build=build-fuzz
targets=(camview_fuzz codes_file_fuzz key_script_fuzz render_options_fuzz fuzz_input_fuzz)

echo "== build the fuzz targets (clang, libFuzzer, ASan, UBSan) =="
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCAMVIEW_FUZZ=ON -DCAMVIEW_SANITIZE=ON -DCAMVIEW_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

summary=()
# fuzz_target NAME SECONDS MAX_LEN SEEDS REGRESSIONS [LIBFUZZER OPTIONS...]
fuzz_target() {
  local name=$1 time=$2 length=$3 seeds=$4 regressions=$5
  shift 5
  local corpus=$build/corpus/$name artifacts=$build/crashes/$name
  mkdir -p "$corpus" "$artifacts"
  find "$seeds" -maxdepth 1 -type f ! -name README.md -exec cp {} "$corpus"/ \;
  if [[ -d $regressions ]]; then
    find "$regressions" -maxdepth 1 -type f ! -name README.md -exec cp {} "$corpus"/ \;
  fi
  # Whatever is left here is from an earlier run: only this run's findings are reported.
  rm -f "$artifacts"/*

  echo "== fuzz $name for ${time} s =="
  local status=0
  # The program writes its console lines to standard output: -close_fd_mask=1 drops them.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$name" "$corpus" -max_len="$length" -timeout=30 -max_total_time="$time" \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" \
    2>&1 | tee "$build/$name.log" | grep -v '^#[0-9]' || status=${PIPESTATUS[0]}

  local found
  found=$(find "$artifacts" -type f | sort)
  if (( status != 0 )) || [[ -n $found ]]; then
    echo >&2
    echo "$name found a failure (exit status $status). The input that shows it:" >&2
    if [[ -n $found ]]; then
      printf '  %s\n' $found >&2
    else
      echo "  (none saved: see the fuzzer's output above)" >&2
    fi
    echo "Replay it with: $build/fuzz/$name FILE" >&2
    echo "Add it to $regressions/ (a name that says what it does), so that the normal" >&2
    echo "test suite replays it from now on, and fix the fault it shows." >&2
    exit 1
  fi
  local runs
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$build/$name.log")
  summary+=("$(printf '%-20s %9d inputs in %3d s: %7d a second' "$name" "$runs" "$time" $((runs / time)))")
}

fuzz_target camview_fuzz "$seconds" "$max_len" fuzz/corpus fuzz/regressions -dict=fuzz/keys.dict
fuzz_target codes_file_fuzz "$parser_seconds" 40000 fuzz/seeds/codes_file fuzz/regressions/codes_file
fuzz_target key_script_fuzz "$parser_seconds" 1024 fuzz/seeds/key_script fuzz/regressions/key_script \
  -dict=fuzz/key_script.dict
fuzz_target render_options_fuzz "$parser_seconds" 1024 fuzz/seeds/render_options \
  fuzz/regressions/render_options -dict=fuzz/render_options.dict
fuzz_target fuzz_input_fuzz "$parser_seconds" 9000 fuzz/seeds/fuzz_input fuzz/regressions/fuzz_input

echo "== no finding =="
printf '%s\n' "${summary[@]}"
