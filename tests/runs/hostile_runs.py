#!/usr/bin/env python3
"""Run files made to crash, hang or mislead their readers, each refused at once.

Every crafted file goes through each reader of runs: the picture (RUN.h5), the tables
(RUN.h5 --bars-csv) and --append. Each must end with status 2 and the reason, within a
bound far beyond any honest refusal (a hang is a failure, not a slow pass), and write
nothing. None may read a file outside the run: a run that names another file's bytes as
its codes is refused, and so is one that names a FIFO, which would hang a reader.

Usage: hostile_runs.py CAMVIEW_RENDER   (exit 77: skipped, numpy or h5py is missing)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import zlib

from crafted_runs import N, check, codes_of, failures, h5py, np, shuffled

# No honest refusal comes near it; the library's retries took hours.
BOUND_S = 60
ATTRS = {"format": "camview run", "format_version": 1, "source": "simulated bench",
         "crate": np.int16(0), "recorder_station": np.int16(17), "trigger_station": np.int16(11),
         "samples": np.int16(4096), "volts_per_code": np.float32(0.005),
         "code_offset": np.int32(2048), "program_version": "test",
         "started_at": "2026-12-22T14:39:37.125Z"}


def run_file(path, n=4, codes=None, times=True, libver="latest"):
    """A run of the documented layout; `codes` makes the codes dataset when given."""
    f = h5py.File(path, "w", libver=libver)
    f.attrs.update(ATTRS)
    if codes is None:
        f.create_dataset("codes", data=codes_of(n), chunks=(1, N), maxshape=(None, N),
                         shuffle=True, compression="gzip", compression_opts=1)
    else:
        codes(f)
    if times:
        read_at = f.create_dataset("read_at", data=1798000000000000000 + np.arange(n) * 1000,
                                   chunks=(1024,), maxshape=(None,))
        read_at.attrs.update({"unit": "ns", "epoch": "1970-01-01T00:00:00Z"})
    f.close()


def direct_chunks(n, chunk_of):
    """Codes written chunk by chunk: chunk_of(k) is (filter mask, bytes) or None for none."""
    def make(f):
        d = f.create_dataset("codes", shape=(n, N), dtype=np.uint16, chunks=(1, N),
                             maxshape=(None, N), shuffle=True, compression="gzip")
        for k in range(n):
            chunk = chunk_of(k)
            if chunk is not None:
                d.id.write_direct_chunk((k, 0), chunk[1], filter_mask=chunk[0])
    return make


def good_chunk(k):
    return 0, zlib.compress(shuffled(codes_of(k + 1)[k]), 1)


def crafted(work):
    """(name, path, what the refusal says, readers to try) for each hostile file."""
    cases = []
    good = os.path.join(work, "good.h5")
    run_file(good)
    secret = os.path.join(work, "secret")
    with open(secret, "wb") as f:
        f.write(b"root:$6$secret-hash:19000:0:99999:7:::\n" * 4096)

    def add(name, says, make, readers=("picture", "tables", "append")):
        path = os.path.join(work, name + ".h5")
        make(path)
        cases.append((name, path, says, readers))

    def flipped(at):
        def make(path):
            shutil.copy(good, path)
            with open(path, "r+b") as f:
                f.seek(at)
                byte = f.read(1)
                f.seek(at)
                f.write(bytes([byte[0] ^ 0xFF]))
        return make

    def cut(size):
        def make(path):
            shutil.copy(good, path)
            os.truncate(path, size)
        return make

    add("superblock-flipped", "cannot read", flipped(20))
    # A byte of the index of each dataset's chunks (the codes' is made first), which the
    # writer's open would read again and again for hours.
    index_blocks = [at for at in range(len(open(good, "rb").read()))
                    if open(good, "rb").read()[at:at + 4] == b"EAIB"]
    assert len(index_blocks) == 2, index_blocks
    for dataset, block in zip(("codes", "read_at"), index_blocks):
        add(f"{dataset}-index-flipped", f'its "{dataset}": its index of chunks cannot be read',
            flipped(block + 20), readers=("append",))
    add("superblock-version-0", "its superblock is of version 0, and records are added only "
        "to a file of version 3 or later", lambda p: run_file(p, libver="earliest"),
        readers=("append",))
    add("cut-to-16-bytes", "cannot read", cut(16))
    add("cut-in-half", "cannot read", cut(os.path.getsize(good) // 2))

    def virtual(source):
        def make(path):
            def codes(f):
                layout = h5py.VirtualLayout(shape=(4, N), dtype=np.uint16)
                layout[:] = h5py.VirtualSource(source or path, "codes", shape=(4, N))
                f.create_virtual_dataset("codes", layout)
            run_file(path, codes=codes)
        return make

    add("virtual", "is a virtual dataset", virtual(good))
    add("virtual-onto-itself", "is a virtual dataset", virtual(None))
    add("virtual-missing-source", "is a virtual dataset", virtual(os.path.join(work, "gone.h5")))
    add("external-link", "is a link to another file",
        lambda p: run_file(p, codes=lambda f: f.__setitem__("codes", h5py.ExternalLink(good, "codes"))))
    fifo = os.path.join(work, "fifo")
    os.mkfifo(fifo)
    for name, target in (("external-storage", secret), ("external-fifo", fifo)):
        add(name, "kept in another file",
            lambda p, t=target: run_file(p, codes=lambda f: f.create_dataset(
                "codes", shape=(4, N), dtype=np.uint16, external=[(t, 0, 4 * N * 2)])))
    add("lzf", "compressed with the lzf filter (number 32000)",
        lambda p: run_file(p, codes=lambda f: f.create_dataset(
            "codes", data=codes_of(4), chunks=(1, N), compression="lzf")))

    # Filters this program does not read, or reads in another order: the one not read, or
    # the order, named.
    def filtered(plist_filters):
        def codes(f):
            space = h5py.h5s.create_simple((4, N), (h5py.h5s.UNLIMITED, N))
            plist = h5py.h5p.create(h5py.h5p.DATASET_CREATE)
            plist.set_chunk((1, N))
            for apply in plist_filters:
                apply(plist)
            h5py.h5d.create(f.id, b"codes", h5py.h5t.STD_U16LE, space, plist)
        return codes
    shuffle, gzip = (lambda p: p.set_shuffle()), (lambda p: p.set_deflate(1))
    for name, says, pipeline in (
            ("fletcher32", "checksummed with the fletcher32 filter (number 3), which this "
                           "program does not read", (shuffle, gzip, lambda p: p.set_fletcher32())),
            ("deflate-before-shuffle", "its filters run deflate filter (number 1) then shuffle "
                                       "filter (number 2), and this program reads them only as "
                                       "the shuffle filter first and deflate last",
             (gzip, shuffle)),
            ("two-deflates", "its filters run deflate filter (number 1) then deflate filter "
                             "(number 1), and", (gzip, gzip))):
        add(f"filters-{name}", says, lambda p, c=filtered(pipeline): run_file(p, codes=c))
    # Chunks that inflate short, long, or not at all.
    half = zlib.compress(shuffled(codes_of(4)[3])[: N], 1)
    bomb = zlib.compress(bytes(4 << 20), 9)
    assert len(bomb) < 8192, len(bomb)
    for name, says, chunk in (
            ("inflates-short", "inflates to 4096 of its 8192 bytes", (0, half)),
            ("inflates-huge", "inflates to more than its 8192 bytes", (0, bomb)),
            ("not-deflated", "not deflated data", (0, os.urandom(3000))),
            ("shuffle-skipped-short", "inflates to 4096 of its 8192 bytes", (1, half)),
            ("filters-skipped-short", "holds 4096 bytes, not its 8192", (3, shuffled(codes_of(4)[3])[:N])),
            ("no-chunk", "has no stored chunk", None)):
        add(name, f"cannot read record 4 of ", lambda p, c=chunk: run_file(
            p, codes=direct_chunks(4, lambda k: c if k == 3 else good_chunk(k))),
            readers=("picture", "tables"))
    # The same through the library, which reads a layout other than this program's own.
    def two_a_chunk(f):
        d = f.create_dataset("codes", shape=(4, N), dtype=np.uint16, chunks=(2, N),
                             maxshape=(None, N), compression="gzip")
        d.id.write_direct_chunk((0, 0), zlib.compress(codes_of(4)[:2].astype("<u2").tobytes()))
        d.id.write_direct_chunk((2, 0), bomb)
    add("inflates-huge-two-a-chunk", "its chunk inflates to more than its 16384 bytes", lambda p: run_file(p, codes=two_a_chunk),
        readers=("picture", "tables"))

    def times_bomb(f):
        f.create_dataset("codes", data=codes_of(4), chunks=(1, N), maxshape=(None, N),
                         shuffle=True, compression="gzip")
        d = f.create_dataset("read_at", shape=(4,), dtype=np.int64, chunks=(1024,),
                             maxshape=(None,), compression="gzip")
        d.id.write_direct_chunk((0,), bomb)
    add("times-inflate-huge", "its chunk inflates to more than its 8192 bytes",
        lambda p: run_file(p, codes=times_bomb, times=False), readers=("picture", "tables"))
    # Sample intervals no recorder's clock has, which would make the tables' times infinite.
    for name, interval in (("interval-1e308", 1e308), ("interval-5e-324", 5e-324),
                           ("interval-nan", float("nan")), ("interval-negative", -2.5e-7)):
        def with_interval(path, value=interval):
            run_file(path)
            with h5py.File(path, "r+") as f:
                f.attrs["sample_interval_s"] = np.float64(value)
        add(name, "not a sample interval from 1 ps to 3600 s", with_interval)
    # Signed codes below 0, which the library would read as 0 or as 32768 and up.
    for name, dtype, value in (("codes-signed-minus-1", "<i2", -1),
                               ("codes-big-endian-minus-32768", ">i2", -32768)):
        def signed(f, dtype=dtype, value=value):
            codes = codes_of(4).astype(dtype)
            codes[3, 7] = value
            f.create_dataset("codes", data=codes, chunks=(1, N), maxshape=(None, N),
                             compression="gzip")
        add(name, f"cannot read record 4 of {os.path.join(work, name)}.h5: its codes are "
            f"signed 16-bit integers, and sample 7 holds {value}: a recorder's codes are 0 to "
            "65535", lambda p, c=signed: run_file(p, codes=c), readers=("picture", "tables"))
    # Times in another unit or from another epoch than they are read by.
    for attribute, value in (("unit", "us"), ("epoch", "2000-01-01T00:00:00Z")):
        def other_times(path, attribute=attribute, value=value):
            run_file(path)
            with h5py.File(path, "r+") as f:
                f["read_at"].attrs[attribute] = value
        add(f"read_at-{attribute}-{value[:4]}",
            f'its "read_at" {attribute} is "{value}" (a variable-length UTF-8 text), not', other_times)
    # A note beyond the bound every note has, within and beyond the longest text read.
    for size, says in ((201, 'its "note" is too long: a note is at most 200 bytes, and this '
                             "one is 201"),
                       (5000, 'its "note" is (a variable-length UTF-8 text), not a text of at '
                              "most 200 bytes")):
        def with_note(path, size=size):
            run_file(path)
            with h5py.File(path, "r+") as f:
                f.attrs["note"] = "n" * size
        add(f"note-{size}-bytes", says, with_note)
    add("2^40-records", "declares 1099511627776 records, more than its",
        lambda p: run_file(p, n=0, times=False, codes=lambda f: (
            f.create_dataset("codes", shape=(2 ** 40, N), dtype=np.uint16, chunks=(1, N),
                             maxshape=(None, N), shuffle=True, compression="gzip"),
            f.create_dataset("read_at", shape=(2 ** 40,), dtype=np.int64, chunks=(1024,),
                             maxshape=(None,)))))
    return cases


def reader_args(reader, path, work):
    out = os.path.join(work, "out")
    return {"picture": [path, "--png", out],
            "tables": ["-j4", path, "--bars-csv", out],
            "append": ["--keys", "c", "--records", "1", "--run", path, "--append"]}[reader]


def refused(tool, work, name, path, says, reader):
    out = os.path.join(work, "out")
    before = open(path, "rb").read()
    try:
        done = subprocess.run([tool, *reader_args(reader, path, work)], capture_output=True,
                              text=True, timeout=BOUND_S)
    except subprocess.TimeoutExpired:
        check(f"{name} through the {reader}: refused at once, not after {BOUND_S} s", False)
        return
    label = f"{name} through the {reader}"
    check(f"{label}: status 2, not {done.returncode}: {done.stderr!r}", done.returncode == 2)
    check(f"{label}: says {says!r}: {done.stderr!r}", says in done.stderr and path in done.stderr)
    check(f"{label}: no stack of the library's: {done.stderr!r}", "HDF5-DIAG" not in done.stderr)
    check(f"{label}: writes nothing", not os.path.exists(out))
    check(f"{label}: the run untouched", open(path, "rb").read() == before)
    check(f"{label}: the secret's bytes never shown", "secret-hash" not in done.stdout + done.stderr)


def bad_chunk_from_threads(tool, work):
    """A bad chunk in a long run, read by many threads: one line with the reason."""
    path = os.path.join(work, "bad-chunk.h5")
    run_file(path, codes=direct_chunks(40, lambda k: (0, os.urandom(3000)) if k == 19 else good_chunk(k)), n=40)
    done = subprocess.run([tool, "-j4", path, "--bars-csv", os.path.join(work, "out")],
                          capture_output=True, text=True, timeout=BOUND_S)
    check(f"a bad chunk: status 2: {done.stderr!r}", done.returncode == 2)
    lines = done.stderr.strip().splitlines()
    check(f"a bad chunk: one line, with the reason: {done.stderr!r}", len(lines) == 1 and
          f"cannot read record 20 of {path}: its chunk is not deflated data" in lines[0])


def append_through_a_link(tool, work):
    target = os.path.join(work, "someone-elses.h5")
    run_file(target)
    before = open(target, "rb").read()
    link = os.path.join(work, "planted.h5")
    os.symlink(target, link)
    done = subprocess.run([tool, "--keys", "c", "--records", "1", "--run", link, "--append"],
                          capture_output=True, text=True, timeout=BOUND_S)
    check(f"--append through a link: status 2: {done.stderr!r}", done.returncode == 2)
    check(f"--append through a link: says so: {done.stderr!r}", "is a symbolic link" in done.stderr)
    check("--append through a link: its target untouched", open(target, "rb").read() == before)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="hostile-runs-") as work:
        for name, path, says, readers in crafted(work):
            for reader in readers:
                refused(tool, work, name, path, says, reader)
        bad_chunk_from_threads(tool, work)
        append_through_a_link(tool, work)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
