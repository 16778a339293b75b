#!/usr/bin/env python3
"""Runs from outside: c into a run file, and a large run opened at one of its records.

Usage: run_blackbox.py CAMVIEW_RENDER SCRATCH_DIR

c into a run: camview-render --keys c --records N --run FILE for N = 100 and 100,000, each a
readout of the simulated crate, a redraw and a record added and flushed; the rate is the
records beyond the first 100 over the time they took beyond it, the memory the growth of
the peak resident size between the two, the file its size over its records.
The peer: bench/h5py_run_writer.py writing the same layout with h5py, timed the same way
(it reads out and draws nothing, so it does less than c).
Opening: camview-render RUN --record K of the 100,000-record run, for K spread over it, the
median wall time less that of a run with no run file, and the peak resident size.
Prints one "name value" line per figure.
"""
import os
import statistics
import subprocess
import sys
import time

SMALL, LARGE = 100, 100_000


def run(args):
    """Wall seconds and peak resident KiB of one run of the tool."""
    start = time.perf_counter()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{' '.join(args)} failed with status {status}")
    return seconds, usage.ru_maxrss


def main():
    render, scratch = sys.argv[1], sys.argv[2]
    runs = {}
    for n in (SMALL, LARGE):
        path = os.path.join(scratch, f"run-{n}.h5")
        if os.path.exists(path):
            os.remove(path)
        seconds, peak = run([render, "--keys", "c", "--records", str(n), "--run", path])
        runs[n] = (seconds, peak, os.path.getsize(path))
    (t_small, m_small, _), (t_large, m_large, size) = runs[SMALL], runs[LARGE]
    print(f"run_records_per_s {(LARGE - SMALL) / (t_large - t_small):.0f}")
    writer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "h5py_run_writer.py")
    peer = os.path.join(scratch, "peer.h5")
    seconds = []
    for n in (SMALL, LARGE):
        if os.path.exists(peer):
            os.remove(peer)
        seconds.append(run([sys.executable, writer, os.path.join(scratch, f"run-{SMALL}.h5"), peer,
                            str(n)])[0])
    os.remove(peer)
    print(f"h5py_run_records_per_s {(LARGE - SMALL) / (seconds[1] - seconds[0]):.0f}")
    print(f"run_peak_kib_{SMALL} {m_small}")
    print(f"run_peak_kib_{LARGE} {m_large}")
    print(f"run_bytes_per_record {size / LARGE:.0f}")

    large = os.path.join(scratch, f"run-{LARGE}.h5")
    empty = statistics.median(run([render])[0] for _ in range(7))
    opened = [run([render, large, "--record", str(k)]) for k in (1, 25_000, 50_001, 77_777, LARGE) * 3]
    print(f"run_open_and_step_ms {(statistics.median(t for t, _ in opened) - empty) * 1e3:.1f}")
    print(f"run_open_peak_kib {max(m for _, m in opened)}")
    print(f"run_empty_peak_kib {run([render])[1]}")
    os.remove(large)
    os.remove(os.path.join(scratch, f"run-{SMALL}.h5"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
