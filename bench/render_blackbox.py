#!/usr/bin/env python3
"""The render tool from outside: what one redraw costs and how its memory grows.

Usage: render_blackbox.py CAMVIEW_RENDER

Per redraw: a run of 1000 <up><down> pairs (2000 full redraws) minus a run with no keys,
both the median of several runs. Peak memory: the peak resident size of a run of 2 redraws
and of 4000, without and with --trace (the trace goes to /dev/null).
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
    """Wall seconds and peak resident KiB of one run."""
    start = time.perf_counter()
    child = subprocess.Popen([render, "--keys", keys, *extra], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{render} --keys ... {' '.join(extra)} failed with status {status}")
    return seconds, usage.ru_maxrss


def median_seconds(render, keys):
    return statistics.median(run(render, keys)[0] for _ in range(RUNS))


def main():
    render = sys.argv[1]
    empty = median_seconds(render, "")
    busy = median_seconds(render, "<up><down>" * PAIRS)
    print(f"render_per_redraw_us {(busy - empty) / (2 * PAIRS) * 1e6:.1f}")
    print(f"render_empty_run_ms {empty * 1e3:.1f}")
    for name, extra in (("plain", ()), ("trace", ("--trace", "/dev/null"))):
        few = run(render, "<up><down>", extra)[1]
        many = run(render, "<up><down>" * 2000, extra)[1]
        print(f"render_peak_kib_{name}_2 {few}")
        print(f"render_peak_kib_{name}_4000 {many}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
