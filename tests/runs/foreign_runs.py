#!/usr/bin/env python3
"""Runs that other programs write, with h5py: each form of the documented layout opens and
tables as this program's own run does, and a fact of other modules is refused naming the
attribute, its type and its value.

The forms: every attribute in other numeric types holding the documented value (as a
32-bit float takes it, for volts_per_code), texts fixed or variable in length, ASCII or
UTF-8, padded with nulls or spaces; codes chunked otherwise, contiguous, big-endian; chunks written whole with their
filters skipped (as write_direct_chunk may), which are read through the library.

Usage: foreign_runs.py CAMVIEW_RENDER   (exit 77: skipped, numpy or h5py is missing)
"""

import os
import subprocess
import sys
import tempfile
import zlib

from crafted_runs import N, check, codes_of, failures, h5py, np, shuffled

# More than one block of 1,024 times, so that a reader moves on to the next.
RECORDS = 1100
CODES = codes_of(RECORDS)
TIMES = 1798000000000000000 + np.arange(RECORDS, dtype=np.int64) * 1000123


def fixed(text, encoding="ascii"):
    return h5py.string_dtype(encoding, len(text.encode())), text.encode()


def space_padded(text, size=24):
    """A fixed-length text padded with spaces, as some writers store theirs."""
    def write(f, name):
        kind = h5py.h5t.C_S1.copy()
        kind.set_size(size)
        kind.set_strpad(h5py.h5t.STR_SPACEPAD)
        attribute = h5py.h5a.create(f.id, name.encode(), kind, h5py.h5s.create(h5py.h5s.SCALAR))
        attribute.write(np.array(text.encode().ljust(size), dtype=f"S{size}"))
    return write


ATTRS = {"format": "camview run", "format_version": np.int32(1), "source": "simulated bench",
         "crate": np.int16(0), "recorder_station": np.int16(17), "trigger_station": np.int16(11),
         "samples": np.int16(4096), "volts_per_code": np.float32(0.005),
         "code_offset": np.int32(2048), "sample_interval_s": 250e-9, "program_version": "test",
         "started_at": "2026-12-22T14:39:37.125Z"}


def write_run(path, attrs=None, codes=None, times=None):
    with h5py.File(path, "w", libver="latest") as f:
        for name, value in {**ATTRS, **(attrs or {})}.items():
            if callable(value):
                value(f, name)
            elif isinstance(value, tuple):
                f.attrs.create(name, value[1], dtype=value[0])
            else:
                f.attrs[name] = value
        if codes:
            codes(f)
        else:
            f.create_dataset("codes", data=CODES, chunks=(1, N), maxshape=(None, N), shuffle=True,
                             compression="gzip", compression_opts=1)
        (times or (lambda f: f.create_dataset("read_at", data=TIMES, chunks=(1024,),
                                             maxshape=(None,))))(f)
        f["read_at"].attrs.update({"unit": "ns", "epoch": "1970-01-01T00:00:00Z"})


def direct(f):
    """Chunks written whole, some with their filters skipped: mask 3 skips both (the bytes
    as they are), 1 the shuffle (deflated only), 2 the deflate (shuffled only)."""
    d = f.create_dataset("codes", shape=(RECORDS, N), dtype=np.uint16, chunks=(1, N),
                         maxshape=(None, N), shuffle=True, compression="gzip")
    for k in range(RECORDS):
        mask = (0, 3, 1, 2)[k % 4] if k in (0, 1, 2, 3, 1023, 1024, 1025, RECORDS - 1) else 0
        plain = np.ascontiguousarray(CODES[k], dtype="<u2").tobytes()
        chunk = {0: zlib.compress(shuffled(CODES[k]), 1), 3: plain, 1: zlib.compress(plain, 6),
                 2: shuffled(CODES[k])}[mask]
        d.id.write_direct_chunk((k, 0), chunk, filter_mask=mask)


ACCEPTED = [
    ("volts_per_code as a 64-bit float", {"volts_per_code": 0.005}, None, None),
    ("integers of other widths and signs", {"crate": np.uint8(0), "recorder_station": np.int64(17),
                                            "trigger_station": np.uint32(11), "samples": np.uint16(4096),
                                            "code_offset": np.int64(2048), "format_version": np.uint8(1)},
     None, None),
    ("whole numbers as floats", {"samples": 4096.0, "code_offset": np.float32(2048), "crate": 0.0}, None, None),
    ("fixed-length ASCII texts", {"format": np.bytes_("camview run"), "source": np.bytes_("simulated bench"),
                                  "program_version": np.bytes_("other 1.0")}, None, None),
    ("fixed-length UTF-8 texts", {"format": fixed("camview run", "utf-8"),
                                  "source": fixed("simulated bench", "utf-8")}, None, None),
    ("fixed-length texts padded with spaces", {"format": space_padded("camview run"),
                                               "source": space_padded("simulated bench")},
     None, None),
    ("variable-length ASCII texts", {"format": (h5py.string_dtype("ascii"), b"camview run"),
                                     "source": (h5py.string_dtype("ascii"), b"simulated bench")},
     None, None),
    ("codes in chunks of 8 x 1024", None, lambda f: f.create_dataset(
        "codes", data=CODES, chunks=(8, 1024), maxshape=(None, N), compression="gzip"), None),
    ("codes contiguous", None, lambda f: f.create_dataset("codes", data=CODES), None),
    ("codes big-endian", None, lambda f: f.create_dataset(
        "codes", data=CODES.astype(">u2"), chunks=(1, N), shuffle=True, compression="gzip"), None),
    ("codes signed, every one 0 or more", None, lambda f: f.create_dataset(
        "codes", data=CODES.astype("<i2"), chunks=(1, N), shuffle=True, compression="gzip"), None),
    ("codes signed big-endian", None, lambda f: f.create_dataset(
        "codes", data=CODES.astype(">i2"), chunks=(1, N), maxshape=(None, N)), None),
    ("times deflated, one a chunk", None, None, lambda f: f.create_dataset(
        "read_at", data=TIMES, chunks=(1,), maxshape=(None,), compression="gzip")),
    ("chunks with their filters skipped", None, direct, None),
]

REFUSED = [
    ({"volts_per_code": 0.006}, "its volts_per_code is 0.006 (a 64-bit float), not 0.005"),
    ({"volts_per_code": np.float32(0.00500001)}, "its volts_per_code is 0.00500001 (a 32-bit float)"),
    ({"code_offset": np.uint16(2049)}, "its code_offset is 2049 (a 16-bit unsigned integer), not 2048"),
    ({"samples": "4096"}, "its samples is \"4096\" (a variable-length UTF-8 text), not 4096"),
    ({"format": np.bytes_("camview runs")},
     "its \"format\" is \"camview runs\" (a fixed-length ASCII text), not \"camview run\""),
    ({"source": np.int64(3)}, "its \"source\" is 3 (a 64-bit signed integer), neither"),
    ({"format_version": np.float64(1.5)}, "of format 1.5 (a 64-bit float)"),
    # Arrays where one value belongs, far larger than the value read.
    ({"samples": np.full(100000, 4096, np.int16)},
     "its samples is (a 16-bit signed integer, not one value), not 4096"),
    ({"source": np.array([b"simulated bench"] * 1000)},
     "its \"source\" is (a fixed-length ASCII text, not one value)"),
    ({"volts_per_code": np.full(100000, 0.005)}, "its volts_per_code is (a 64-bit float, not one value)"),
]


def tables(tool, path, out):
    done = subprocess.run([tool, "-j3", path, "--bars-csv", out], capture_output=True, text=True)
    if done.returncode != 0:
        return done.stderr
    with open(out) as f:
        return [line for line in f if not line.startswith("#")]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="foreign-runs-") as work:
        own, out = os.path.join(work, "own.h5"), os.path.join(work, "bars.csv")
        write_run(own)
        expected = tables(tool, own, out)
        check(f"the run of the documented layout tables: {expected!r:.300}", isinstance(expected, list))
        for name, attrs, codes, times in ACCEPTED:
            path = os.path.join(work, "form.h5")
            write_run(path, attrs, codes, times)
            shown = subprocess.run([tool, path, "--record", "1025"], capture_output=True, text=True)
            check(f"{name}: opens: {shown.stderr!r}", shown.returncode == 0 and
                  f"Record 1025 of {RECORDS}, read " in shown.stdout)
            got = tables(tool, path, out)
            check(f"{name}: tables as the run of the documented layout: {got!r:.300}", got == expected)
        for attrs, says in REFUSED:
            path = os.path.join(work, "other.h5")
            write_run(path, attrs)
            done = subprocess.run([tool, path], capture_output=True, text=True)
            check(f"{attrs}: refused, saying {says!r}: {done.stderr!r}",
                  done.returncode == 2 and says in done.stderr)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
