"""What the tests that craft run files with h5py share: the record's size, codes that differ
in every record and sample, a record's bytes as the shuffle filter lays them out, and a tally
of the checks that failed. Importing it ends the test with status 77 (skipped) where numpy or
h5py is missing."""

import sys

SKIP = 77
try:
    import h5py  # noqa: F401  (the tests take it from here)
    import numpy as np
except ImportError as missing:
    print(f"SKIP: {missing}")
    sys.exit(SKIP)

N = 4096
failures = []


def check(name, condition):
    if not condition:
        failures.append(name)
        print(f"FAILED: {name}")


def codes_of(n):
    k = np.arange(n, dtype=np.int64)[:, None]
    i = np.arange(N, dtype=np.int64)[None, :]
    return ((k * 31 + i * 7 + (i * i) % 13) % 4096).astype(np.uint16)


def shuffled(codes):
    """One record's bytes as the shuffle filter lays them out."""
    raw = np.ascontiguousarray(codes, dtype="<u2").view(np.uint8).reshape(N, 2)
    return raw.T.tobytes()
