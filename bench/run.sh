#!/usr/bin/env bash
# Measures camview: the benchmarks, the numpy peer side by side, and the idle CPU and peak
# memory of camview in its window under Xvfb. Prints one summary at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)
(( jobs > 4 )) && jobs=4

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCAMVIEW_BENCH=ON -DCAMVIEW_TESTS=OFF >/dev/null
cmake --build build-bench --target camview_bench camview -j"$jobs" >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

build-bench/bench/camview_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$out/bench.json"
# Debian's python3 has numpy; OpenBLAS settings of this workplace would only slow it.
env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/numpy_amplitudes.py >"$out/numpy.txt"

# camview idle in its window: CPU over several seconds, and its peak resident memory.
idle=""
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$out/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 50); do [[ -s "$out/display" ]] && break; sleep 0.1; done
  DISPLAY=":$(cat "$out/display")" build-bench/sdl_window/camview </dev/null >/dev/null 2>&1 &
  camview=$!
  sleep 2
  ticks() { awk '{print $14 + $15}' "/proc/$camview/stat"; }
  before=$(ticks)
  seconds=5
  sleep "$seconds"
  after=$(ticks)
  hz=$(getconf CLK_TCK)
  peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$camview/status")
  kill "$camview" "$xvfb" 2>/dev/null || true
  wait "$camview" "$xvfb" 2>/dev/null || true
  idle=$(awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v kb="$peak_kb" \
    'BEGIN { printf "idle_cpu_percent %.2f\npeak_memory_mib %.1f\n", 100 * t / hz / s, kb / 1024 }')
fi

/usr/bin/python3 - "$out/bench.json" "$out/numpy.txt" <<'PY'
import json, sys
bench = json.load(open(sys.argv[1]))
medians = {b["run_name"]: b["real_time"] for b in bench["benchmarks"] if b.get("aggregate_name") == "median"}
numpy_us = float(open(sys.argv[2]).read().split()[1])
print(f"machine: {bench['context'].get('num_cpus')} CPUs at {bench['context'].get('mhz_per_cpu')} MHz")
for name, us in medians.items():
    print(f"{name:28s} {us:9.1f} us (median)")
print(f"{'numpy 64 amplitudes':28s} {numpy_us:9.1f} us (median)")
redraw = medians.get("BM_FullRedraw")
if redraw:
    print(f"full redraw is {numpy_us / redraw:.1f} times faster than numpy's amplitudes alone")
PY
[[ -n "$idle" ]] && echo "$idle"
