#!/usr/bin/env bash
# Measures camview in one run and prints every figure beside its goal:
#   the window under Xvfb (bench/window_figures.sh),
#   the render tool from outside (bench/render_blackbox.py),
#   the redraw and the readout (Google Benchmark, build-bench/bench/camview_bench) beside
#   the numpy peer (bench/numpy_amplitudes.py) in the same run,
#   run files from outside (bench/run_blackbox.py): c into a run, a large run opened,
#   the tables of a run of 100,000 records beside the numpy peer tabling the same run
#   (bench/run_table_bench.py; the run is made once, in build-bench/),
#   camview from Python: its tables beside the render tool's, on Dask beside a numpy+h5py
#   peer, and its import (bench/python_bench.py),
#   camview-serve with 50 clients following a run that c writes (bench/serve_bench.py), and
#   as many readers meet it at once: pictures beside long tables, slow table clients, the
#   index of 2,000 runs, runs followed in turn, a long run followed (bench/serve_reading_bench.py),
#   the crate through camview-crated, on the loopback and over a 2 ms link (bench/crate_bench.sh).
# Usage: bench/run.sh   (builds build-bench/ in Release with -DCAMVIEW_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)
(( jobs > 4 )) && jobs=4

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCAMVIEW_BENCH=ON -DCAMVIEW_TESTS=OFF >/dev/null
cmake --build build-bench -j"$jobs" --target camview_bench camview camview-render window_probe \
  make_run camview-serve camview-crated crate_bench crate_idle >/dev/null
# The Python module, where pybind11 is found (install-deps.sh brings it).
cmake --build build-bench -j"$jobs" --target camview_python_module >/dev/null 2>&1 ||
  echo "(no Python module: its figures are not measured)" >&2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# camview's benchmarks and the render tool run on one CPU, the same for both, so that the
# black box is held against the benchmark under the same conditions: on a shared machine the
# CPUs differ by half from one another and from minute to minute, and a process that moves
# between them refills its caches. The numpy peer runs where the system puts it, and the
# faster of its two runs counts.
cpu=$(/usr/bin/python3 -c 'import os; print(max(os.sched_getaffinity(0)))')
pinned=(taskset -c "$cpu")

# The numpy peer just before and just after the benchmarks; the faster of the two is the
# one camview is held against.
build-bench/headless/camview-render --bars-csv "$out/start-up.csv"
numpy_peer() {
  # Debian's python3 has numpy; OpenBLAS settings of this workplace would only slow it.
  env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/numpy_amplitudes.py \
    --bars-csv "$out/start-up.csv"
}
echo "== numpy peer ==" >&2
numpy_peer >"$out/numpy-before.txt"
echo "== benchmarks ==" >&2
"${pinned[@]}" build-bench/bench/camview_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$out/bench.json"
echo "== numpy peer again ==" >&2
numpy_peer >"$out/numpy-after.txt"
echo "== render tool ==" >&2
"${pinned[@]}" /usr/bin/python3 bench/render_blackbox.py build-bench/headless/camview-render \
  >"$out/render.txt"
echo "== run files ==" >&2
"${pinned[@]}" /usr/bin/python3 bench/run_blackbox.py build-bench/headless/camview-render "$out" \
  >"$out/runs.txt"
echo "== window under Xvfb ==" >&2
bench/window_figures.sh build-bench/sdl_window/camview build-bench/bench/window_probe \
  build-bench/headless/camview-render >"$out/window.txt" || echo "(window figures not measured)" >&2

echo "== the tables of a run ==" >&2
/usr/bin/python3 bench/run_table_bench.py build-bench/headless/camview-render build-bench/bench/make_run \
  build-bench/run-100000-drift.h5 >"$out/run_table.txt"

echo "== camview from Python ==" >&2
if [[ -d build-bench/python/camview ]]; then
  env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/python_bench.py build-bench \
    >"$out/python.txt" 2>"$out/python.err" || echo "(Python figures not measured)" >&2
fi

echo "== camview-serve ==" >&2
/usr/bin/python3 bench/serve_bench.py build-bench >"$out/serve.txt" 2>"$out/serve.err" ||
  echo "(camview-serve figures not measured)" >&2
/usr/bin/python3 bench/serve_reading_bench.py build-bench >"$out/serve_reading.txt" \
  2>"$out/serve_reading.err" || echo "(camview-serve's figures of many readers not measured)" >&2

echo "== camview-crated ==" >&2
bench/crate_bench.sh build-bench >"$out/crate.txt" 2>"$out/crate.err" ||
  echo "(camview-crated figures not measured: the namespaces need root)" >&2

/usr/bin/python3 - "$out" "$cpu" <<'PY'
import json, os, platform, sys

out = sys.argv[1]
bench = json.load(open(os.path.join(out, "bench.json")))
us = {b["run_name"]: b["real_time"] for b in bench["benchmarks"] if b.get("aggregate_name") == "median"}


def figures(name):
    values = {}
    path = os.path.join(out, name)
    if os.path.exists(path):
        for line in open(path):
            key, value = line.split()
            values[key] = float(value)
    return values


before, after = figures("numpy-before.txt"), figures("numpy-after.txt")
numpy = min(before, after, key=lambda f: f["numpy_amplitudes_median_us"])
render = figures("render.txt")
window = figures("window.txt")
peer = numpy["numpy_amplitudes_median_us"]
ctx = bench["context"]
model = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
lanes = int(ctx.get("exact_sum_lanes", "0"))
vectors = {8: "AVX-512, sums in lanes of 8", 4: "AVX2, sums in lanes of 4"}.get(lanes, "no vector sums")
machine = f"{model}, {vectors}"
open(os.path.join(out, "machine.txt"), "w").write(machine + "\n")
print(f"machine: {model}, {ctx.get('num_cpus')} CPUs at {ctx.get('mhz_per_cpu')} MHz, {vectors}, "
      f"{platform.system()} {platform.release()}; load {os.getloadavg()[0]:.1f} at the start of the table")
print(f"camview's benchmarks and the render tool ran on CPU {sys.argv[2]}")
print(f"numpy's 64 amplitudes (tables made once): {peer:.1f} us (before the benchmarks "
      f"{before['numpy_amplitudes_median_us']:.1f} us, after {after['numpy_amplitudes_median_us']:.1f} us), within "
      f"{numpy.get('numpy_vs_camview_max_difference', float('nan')):.2g} of camview's")
print()
rows = []


def row(section, what, value, unit, goal_text, ok, on=machine):
    mark = "-" if ok is None else ("met" if ok else "MISSED")
    rows.append((section, what, f"{value:.2f} {unit}" if value is not None else "not measured", goal_text, mark,
                 on))


def ratio_row(section, what, bench_name, limit):
    t = us.get(bench_name)
    if t is None:
        row(section, what, None, "", "", None)
        return
    row(section, what, t, f"us = {t / peer:.2f} x numpy", f"<= {limit:.2g} x numpy", t / peer <= limit)


def window_row(what, key, unit, limit, under=False):
    v = window.get(key)
    goal = f"{'<' if under else '<='} {limit:g} {unit}" if limit is not None else ""
    ok = None if v is None or limit is None else (v < limit if under else v <= limit)
    row("1", what, v, unit, goal, ok)


window_row("window: CPU per redrawing key, all threads", "window_cpu_per_key_ms", "ms", 2)
window_row("window: resident memory", "window_resident_mib", "MiB", 40)
window_row("window: threads", "window_threads", "", None)
window_row("window: launch to first picture (median)", "window_launch_to_picture_median_ms", "ms", 40)
window_row("window: key press to changed pixels (median)", "window_key_to_pixels_median_ms", "ms", 1)
window_row("window: idle CPU, over 10 s", "window_idle_cpu_percent", "% of a core", 0.1, under=True)
window_row("window: idle wake-ups, over 10 s", "window_idle_wakeups_per_s", "a second", 0)
window_row("window: a followed run's writer started to changed pixels (median)",
           "follow_writer_to_pixels_median_ms", "ms", 100)

full = us.get("BM_FullRedraw")
per = render.get("render_per_redraw_us")
if per is not None and full:
    wall = render.get("render_per_redraw_wall_us", float("nan"))
    row("2", "render tool: per redraw, black box, processor time", per,
        f"us = {per / full:.2f} x BM_FullRedraw (wall {wall:.1f} us)", "<= 1.2 x BM_FullRedraw", per / full <= 1.2)
for name in ("plain", "trace"):
    few, many = render.get(f"render_peak_kib_{name}_2"), render.get(f"render_peak_kib_{name}_4000")
    if few is not None:
        growth = (many - few) / 1024
        label = "without --trace" if name == "plain" else "with --trace"
        row("2", f"render tool: peak memory after 4000 redraws minus after 2, {label}", growth,
            f"MiB ({few / 1024:.1f} -> {many / 1024:.1f})", "<= 2 MiB", growth <= 2)

row("3", "BM_FullRedraw (same record, same scale)", full, "us", "", None)
ratio_row("3", "redraw after a scale key (3 times faster than numpy)", "BM_RedrawAfterScaleKey", 1 / 3)
ratio_row("3", "full redraw of a new record", "BM_FullRedrawNewRecord", 0.6)
ratio_row("3", '"r" on the simulated crate plus its redraw', "BM_ReadoutAndRedraw", 2)
for name, what in (("BM_Plot", "plot alone (same record)"), ("BM_ReadData", "read_data alone"),
                   ("BM_ChartSums", "the 64 amplitudes of a new record (the sums)"),
                   ("BM_StartUpToFirstPicture", "start-up to the first picture (headless)")):
    if name in us:
        row("3", what, us[name], f"us = {us[name] / peer:.2f} x numpy", "", None)

runs = figures("runs.txt")
if runs:
    row("4", "c into a run file, flushed per record (records beyond the first 100)",
        runs["run_records_per_s"], "records/s", ">= 3000 records/s", runs["run_records_per_s"] >= 3000)
    if "h5py_run_records_per_s" in runs:
        row("4", "  h5py writing the same layout, nothing read out or drawn", runs["h5py_run_records_per_s"],
            f"records/s (c: {runs['run_records_per_s'] / runs['h5py_run_records_per_s']:.2f} of its rate)", "", None)
    growth = (runs["run_peak_kib_100000"] - runs["run_peak_kib_100"]) / 1024
    row("4", "c into a run: peak memory after 100,000 records minus after 100", growth,
        f"MiB ({runs['run_peak_kib_100'] / 1024:.1f} -> {runs['run_peak_kib_100000'] / 1024:.1f})",
        "<= 5 MiB", growth <= 5)
    row("4", "run file size per record (simulated bench)", runs["run_bytes_per_record"] / 1000,
        "KB (raw codes 8 KiB)", "<= 8.5 KB", runs["run_bytes_per_record"] <= 8500)
    row("4", "open a run of 100,000 records at one record, black box", runs["run_open_and_step_ms"],
        "ms beyond an empty run", "< 50 ms", runs["run_open_and_step_ms"] < 50)
    row("4", "  its peak memory, the whole render tool", runs["run_open_peak_kib"] / 1024,
        f"MiB (empty run {runs['run_empty_peak_kib'] / 1024:.1f})", "< 40 MiB",
        runs["run_open_peak_kib"] / 1024 < 40)
for name, what in (("BM_ReadoutIntoRun", "readout of the simulated crate added to a run"),
                   ("BM_OpenRunAndStep", "open a run of 100,000 records and read one"),
                   ("BM_StepInOpenRun", "read one record of an open run of 100,000")):
    if name in us:
        row("4", what, us[name], "us", "", None)
notes = []
table = figures("run_table.txt")
if table:
    records = table["run_table_records"]
    one, eight = table["camview_run_j1_seconds"], table["camview_run_j8_seconds"]
    peer_one, peer_eight = table["numpy_run_j1_seconds"], table["numpy_run_j8_seconds"]
    row("5", f"run of {records:.0f} records of drift, --bars-h5, -j8 (numpy, 8 processes: {peer_eight:.2f} s)",
        eight, f"s = {eight / peer_eight:.2f} of numpy's time", "<= 0.45 of numpy's", eight / peer_eight <= 0.45)
    row("5", "  its peak memory", table["camview_run_j8_peak_mib"],
        f"MiB (numpy {table['numpy_run_j8_peak_mib']:.0f} MiB)", "<= 100 MiB", table["camview_run_j8_peak_mib"] <= 100)
    # The goal on one CPU is the vector width's: 8 lanes do twice the sums of 4 at a time.
    most = 40000 if lanes >= 8 else 22000
    row("5", f"  on one CPU, reading included (numpy {peer_one:.2f} s)", records / one,
        f"records/s = {peer_one / one:.2f} x as fast as numpy", f">= {most} records/s", records / one >= most)
    row("5", "  8 CPUs against one", eight / one, "of the time on one", "<= 1/6 = 0.167", eight / one <= 1 / 6)
    four = table.get("camview_run_j1_lanes4_seconds")
    if four is not None:
        # AVX2's lanes, as the same CPU runs them (CAMVIEW_SUM_LANES=4).
        row("5", "  on one CPU, sums in lanes of 4", records / four, "records/s", ">= 22000 records/s",
            records / four >= 22000, on=f"{model}, AVX2's sums in lanes of 4 on a CPU with AVX-512")
    csv = table.get("camview_run_csv_j8_seconds")
    if csv is not None:
        row("5", "  --bars-csv against --bars-h5, -j8", csv / eight, f"x its time ({csv:.2f} s)", "<= 1.3",
            csv / eight <= 1.3)
    notes.append(f"the run table on 8 CPUs from CPU {table['run_table_first_cpu']:.0f}; numpy within "
                 f"{table['numpy_vs_camview_run_j8_max_difference']:.2g} V of camview's amplitudes")

width = max(len(r[1]) for r in rows)
vwidth = max(len(r[2]) for r in rows)
gwidth = max(len(r[3]) + (0 if r[4] == "-" else len(r[4]) + 3) for r in rows)
print(f"{'':3s}{'figure':{width}s}  {'measured':{vwidth}s}  {'goal':{gwidth}s}  on")
for section, what, value, goal, mark, on in rows:
    goal_text = f"{goal} {'' if mark == '-' else '(' + mark + ')'}"
    print(f"{section:3s}{what:{width}s}  {value:{vwidth}s}  {goal_text:{gwidth}s}  {on}")
for note in notes:
    print(note)
PY
if [[ -s $out/python.txt ]]; then
  echo
  echo "camview from Python (bench/python_bench.py), on $(cat "$out/machine.txt"):"
  sed -n '/^$/,$p' "$out/python.txt" | sed '/^$/d'
fi
if [[ -s $out/serve_reading.txt ]]; then
  echo
  echo "camview-serve with many readers (bench/serve_reading_bench.py):"
  cat "$out/serve_reading.txt"
fi
if [[ -s $out/serve.txt ]]; then
  echo
  echo "camview-serve (bench/serve_bench.py), on $(cat "$out/machine.txt"):"
  cat "$out/serve.txt"
fi
if [[ -s $out/crate.txt ]]; then
  echo
  echo "camview-crated (bench/crate_bench.sh):"
  cat "$out/crate.txt"
fi
