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
"""
import argparse
import statistics
import sys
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bars-csv", help="camview-render --bars-csv of the start-up picture")
    args = parser.parse_args()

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
