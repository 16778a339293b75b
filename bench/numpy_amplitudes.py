#!/usr/bin/env python3
"""The peer: the chart's 64 amplitudes computed the vectorised way with numpy.

Prints the median time of one computation of all 64 amplitudes, in microseconds, over the
start-up test signal (the same record camview starts with).
"""
import statistics
import sys
import timeit

import numpy as np

N = 4096
PI = np.float32(3.141593)
SCALE = 600.0


def test_signal():
    i = np.arange(N)
    k = (i / N * 4 + 1).astype(np.int64)
    f = (2 << k) << 1
    return np.sin(f * np.float64(PI) * i / N).astype(np.float32)


def amplitudes(u):
    """Harmonic 0 over the record, then harmonics 1, 2, ..., 32 over windows of one period."""
    i = np.arange(N)
    out = []
    u64 = u.astype(np.float64)
    for k in (0, 1, 2, 4, 8, 16, 32):
        x = (k * 2.0 * np.float64(PI) * i / N).astype(np.float32).astype(np.float64)
        windows = max(k, 1)
        c = (u64 * np.cos(x)).reshape(windows, -1).sum(axis=1)
        s = (u64 * np.sin(x)).reshape(windows, -1).sum(axis=1)
        length = N // windows
        out.append(SCALE * np.hypot(2.0 * c / length, 2.0 * s / length))
    return np.concatenate(out)


def main():
    u = test_signal()
    assert amplitudes(u).shape == (64,)
    runs = timeit.repeat(lambda: amplitudes(u), number=20, repeat=15)
    median_us = statistics.median(runs) / 20 * 1e6
    print(f"numpy_amplitudes_median_us {median_us:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
