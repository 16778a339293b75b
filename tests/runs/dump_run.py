#!/usr/bin/env python3
"""Writes what h5py reads of a run: every record's codes (little-endian uint16, a row each),
then every record's time (little-endian int64).

Usage: dump_run.py RUN.h5 OUT
"""
import sys

import h5py
import numpy as np


def main():
    path, out = sys.argv[1], sys.argv[2]
    with h5py.File(path, "r", swmr=True) as f:
        codes, read_at = f["codes"], f["read_at"]
        n = min(codes.shape[0], read_at.shape[0])
        with open(out, "wb") as dump:
            dump.write(np.ascontiguousarray(codes[:n], dtype="<u2").tobytes())
            dump.write(np.ascontiguousarray(read_at[:n], dtype="<i8").tobytes())


if __name__ == "__main__":
    main()
