#!/usr/bin/env python3
"""The peer: the chart's 64 amplitudes computed the vectorised way with numpy.

The angles' cosines and sines depend on nothing but the harmonic and the sample index, so
they are tabulated once, before the timing, as camview does. Each timed call then forms the
products with the record, sums each window and takes the magnitudes: the same 64 amplitudes
the chart shows (harmonic 0 over the record, then harmonics 1, 2, ..., 32 over windows of
one period each), at the same scale.

Prints the median time of one computation of all 64 amplitudes, in microseconds, over the
start-up test signal (the same record camview starts with). With --bars-csv FILE (the render
tool's --bars-csv of the start-up picture) it also prints how far its amplitudes lie from
camview's.

With --run RUN.h5 it tables a whole run instead, as camview-render --bars-h5 does: h5py
reads the codes a block of records at a time, and each block's amplitudes are formed at
once, every row's products and window sums over the whole block (64 records a block is the
fastest here, as larger blocks leave the caches; with Debian's reference BLAS a matrix
product of the block with the windows' cosines and sines, 4096 x 128, costs some 370 us a
record, four times the whole of this); --workers W splits the run
into W parts, each read and computed by a process of its own, on the cores it is given.
Prints the wall time, the records and the peak memory of all its processes together; with
--bars-h5 FILE (camview's table of the same run) how far its amplitudes lie from camview's.
"""
import argparse
import multiprocessing
import resource
import statistics
import sys
import time
import timeit

import numpy as np

N = 4096
PI = np.float32(3.141593)
SCALE = 600.0
HARMONICS = (0, 1, 2, 4, 8, 16, 32)


def test_signal():
    i = np.arange(N)
    k = (i / N * 4 + 1).astype(np.int64)
    f = (2 << k) << 1
    return np.sin(f * np.float64(PI) * i / N).astype(np.float32)


def angle_tables():
    """Per harmonic: its cosines and sines, and how many windows its row has."""
    i = np.arange(N)
    tables = []
    for k in HARMONICS:
        x = (k * 2.0 * np.float64(PI) * i / N).astype(np.float32).astype(np.float64)
        tables.append((np.cos(x), np.sin(x), max(k, 1)))
    return tables


def amplitudes(u, tables):
    u64 = u.astype(np.float64)
    out = []
    for cos, sin, windows in tables:
        c = (u64 * cos).reshape(windows, -1).sum(axis=1)
        s = (u64 * sin).reshape(windows, -1).sum(axis=1)
        length = N // windows
        out.append(SCALE * np.hypot(2.0 * c / length, 2.0 * s / length))
    return np.concatenate(out)


def camview_amplitudes(path):
    """The render tool's --bars-csv, in the chart's order, at its bar scale."""
    amplitudes, scale = [], 1.0
    with open(path) as f:
        for line in f:
            if line.startswith("# bar scale:"):
                scale = float(line.split(":", 1)[1])
            elif line[:1].isdigit():
                amplitudes.append(float(line.split(",")[4]))
    return scale * np.array(amplitudes)


VOLTS_PER_CODE = np.float64(np.float32(0.005))


def block_amplitudes(codes, tables):
    """The 64 amplitudes of every record of a block of codes (records x 4096)."""
    u = ((codes.astype(np.float64) - 2048) * VOLTS_PER_CODE).astype(np.float32).astype(np.float64)
    out = []
    for cos, sin, windows in tables:
        length = N // windows
        c = (u * cos).reshape(len(u), windows, length).sum(axis=2)
        s = (u * sin).reshape(len(u), windows, length).sum(axis=2)
        out.append(SCALE * np.hypot(2.0 * c / length, 2.0 * s / length))
    return np.concatenate(out, axis=1) / SCALE


def table_part(job):
    """The amplitudes of records first to end - 1, read and computed a block at a time."""
    import h5py
    path, first, end, block = job
    tables = angle_tables()
    parts = []
    with h5py.File(path, "r", swmr=True) as f:
        codes = f["codes"]
        for at in range(first, end, block):
            parts.append(block_amplitudes(codes[at:min(end, at + block)], tables))
    peak_kib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    return (np.concatenate(parts) if parts else np.zeros((0, 64))), peak_kib


def table_run(args):
    import h5py
    start = time.perf_counter()
    with h5py.File(args.run, "r", swmr=True) as f:
        count = f["codes"].shape[0]
    bounds = np.linspace(0, count, args.workers + 1).astype(int)
    jobs = [(args.run, int(a), int(b), args.block) for a, b in zip(bounds, bounds[1:])]
    if args.workers == 1:
        results = [table_part(jobs[0])]
    else:
        with multiprocessing.get_context("fork").Pool(args.workers) as pool:
            results = pool.map(table_part, jobs)
    amplitudes = np.concatenate([r[0] for r in results])
    seconds = time.perf_counter() - start
    own = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    peak = own + (sum(r[1] for r in results) if args.workers > 1 else 0)
    print(f"numpy_run_seconds {seconds:.3f}")
    print(f"numpy_run_records {amplitudes.shape[0]}")
    print(f"numpy_run_peak_mib {peak / 1024:.1f}")
    if args.bars_h5:
        with h5py.File(args.bars_h5, "r") as f:
            theirs = f["amplitude"][:]
        print(f"numpy_vs_camview_run_max_difference {np.max(np.abs(amplitudes - theirs)):.3g}")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bars-csv", help="camview-render --bars-csv of the start-up picture")
    parser.add_argument("--run", help="a run file to table whole")
    parser.add_argument("--workers", type=int, default=1, help="processes for --run")
    parser.add_argument("--block", type=int, default=64, help="records read and computed at once")
    parser.add_argument("--bars-h5", help="camview-render --bars-h5 of the same run")
    args = parser.parse_args()
    if args.run:
        return table_run(args)

    u = test_signal()
    tables = angle_tables()
    mine = amplitudes(u, tables)
    assert mine.shape == (64,)
    if args.bars_csv:
        theirs = camview_amplitudes(args.bars_csv)
        if theirs.shape != mine.shape:
            print(f"{args.bars_csv}: {theirs.size} amplitudes, not 64", file=sys.stderr)
            return 1
        print(f"numpy_vs_camview_max_difference {np.max(np.abs(mine - theirs)):.3g}")
    runs = timeit.repeat(lambda: amplitudes(u, tables), number=20, repeat=31)
    median_us = statistics.median(runs) / 20 * 1e6
    print(f"numpy_amplitudes_median_us {median_us:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
