#!/usr/bin/env python3
"""The render tool from outside: what one redraw costs and how its memory grows.

Usage: render_blackbox.py CAMVIEW_RENDER

Per redraw: a run of 1000 <up><down> pairs (2000 full redraws) minus a run with no keys,
both the median of several runs, in the processor time the tool took (user and system, from
wait4) and in wall time. The processor time is the tool's own cost; the wall time adds
whatever else the machine ran meanwhile, which on a shared machine is most of its spread.
Peak memory: the peak resident size of a run of 2 redraws and of 4000, without and with
--trace (the trace goes to /dev/null).
Prints one "name value" line per figure.
"""
import os
import statistics
import subprocess
import sys
import time

PAIRS = 1000
RUNS = 7


def run(render, keys, extra=()):
    """Processor seconds, wall seconds and peak resident KiB of one run."""
    start = time.perf_counter()
    child = subprocess.Popen([render, "--keys", keys, *extra], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{render} --keys ... {' '.join(extra)} failed with status {status}")
    return usage.ru_utime + usage.ru_stime, seconds, usage.ru_maxrss


def medians(render, keys):
    runs = [run(render, keys) for _ in range(RUNS)]
    return tuple(statistics.median(r[n] for r in runs) for n in (0, 1))


def main():
    render = sys.argv[1]
    empty_cpu, empty_wall = medians(render, "")
    busy_cpu, busy_wall = medians(render, "<up><down>" * PAIRS)
    print(f"render_per_redraw_us {(busy_cpu - empty_cpu) / (2 * PAIRS) * 1e6:.1f}")
    print(f"render_per_redraw_wall_us {(busy_wall - empty_wall) / (2 * PAIRS) * 1e6:.1f}")
    print(f"render_empty_run_ms {empty_wall * 1e3:.1f}")
    for name, extra in (("plain", ()), ("trace", ("--trace", "/dev/null"))):
        few = run(render, "<up><down>", extra)[2]
        many = run(render, "<up><down>" * 2000, extra)[2]
        print(f"render_peak_kib_{name}_2 {few}")
        print(f"render_peak_kib_{name}_4000 {many}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
