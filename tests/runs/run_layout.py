#!/usr/bin/env python3
"""Reads a run file as the README shows, with h5py: the layout, the facts, and N records.

Usage: run_layout.py RUN.h5 N
The records are those of the run-file tests: record k's codes are
(k*31 + i*7 + (i*i) % 13) % 4096 and its time 1798000000000000000 + k*1000123 ns.
"""
import sys

import h5py
import numpy as np


def main():
    path, n = sys.argv[1], int(sys.argv[2])
    # swmr=True: the run may still be being written, or its writer may have died.
    with h5py.File(path, "r", swmr=True) as f:
        assert f.attrs["format"] == "camview run", f.attrs["format"]
        assert f.attrs["format_version"] == 1
        for name, value in [("crate", 0), ("recorder_station", 17), ("trigger_station", 11),
                            ("samples", 4096), ("code_offset", 2048)]:
            assert f.attrs[name] == value, (name, f.attrs[name])
        assert f.attrs["volts_per_code"] == np.float32(0.005)
        assert f.attrs["source"] == "simulated bench"
        assert f.attrs["sample_interval_s"] == 250e-9
        assert isinstance(f.attrs["program_version"], str)
        assert f.attrs["started_at"].endswith("Z")

        codes, read_at = f["codes"], f["read_at"]
        assert codes.dtype == np.uint16 and read_at.dtype == np.int64
        assert codes.chunks == (1, 4096), codes.chunks
        assert codes.compression == "gzip"
        assert read_at.attrs["unit"] == "ns"
        assert read_at.attrs["epoch"] == "1970-01-01T00:00:00Z"
        rows = min(codes.shape[0], read_at.shape[0])
        assert codes.shape[1] == 4096 and rows == n, (codes.shape, read_at.shape, n)

        i = np.arange(4096, dtype=np.int64)
        for k in range(n):
            expected = (k * 31 + i * 7 + (i * i) % 13) % 4096
            assert np.array_equal(codes[k], expected), k
        assert np.array_equal(read_at[:n], 1798000000000000000 + np.arange(n) * 1000123)
        # The times as pandas and numpy take them.
        assert read_at[:n].astype("datetime64[ns]")[0] == np.datetime64(1798000000000000000, "ns")


if __name__ == "__main__":
    main()
