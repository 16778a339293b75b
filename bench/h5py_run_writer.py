#!/usr/bin/env python3
"""The peer of c into a run: h5py writing a run of the same layout, record by record.

Usage: h5py_run_writer.py SOURCE_RUN OUT N

Writes N records to OUT as the run file holds them (codes N x 4096 uint16 in chunks of one
record, shuffled and deflated at level 1; read_at int64 in chunks of 1,024; the file open
for readers beside it), taking the codes of SOURCE_RUN's records in turn, already in memory:
it reads out and draws nothing. Each record's codes are flushed on their own and then its
time with the file, as camview adds a record. The whole process is timed from outside.
"""
import sys
import time

import h5py
import numpy as np


def main():
    source, out, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with h5py.File(source, "r", swmr=True) as f:
        records = f["codes"][: min(1000, f["codes"].shape[0])]
    with h5py.File(out, "w", libver="latest") as f:
        f.attrs["format"] = "camview run"
        f.attrs["format_version"] = np.int32(1)
        codes = f.create_dataset("codes", (0, 4096), maxshape=(None, 4096), dtype="<u2",
                                 chunks=(1, 4096), shuffle=True, compression="gzip",
                                 compression_opts=1)
        read_at = f.create_dataset("read_at", (0,), maxshape=(None,), dtype="<i8", chunks=(1024,))
        f.swmr_mode = True
        for k in range(n):
            codes.resize((k + 1, 4096))
            codes[k] = records[k % len(records)]
            codes.flush()
            read_at.resize((k + 1,))
            read_at[k] = time.time_ns()
            f.flush()


if __name__ == "__main__":
    main()
