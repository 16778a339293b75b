#!/usr/bin/env python3
"""The tables of a run, loaded as the README shows, against each record's own tables.

A run of 1,000 records is taken by the render tool with c and --keep-records. Its folder is
tabled as CSV and HDF5, and every record's rows must equal, bit for bit, what the render
tool writes for that record alone; a run file of the same records, in each layout a run file
may have, must give the same table. Then: one thread and several give the same bytes; a bad record stops
the run with nothing written, or is named and left out with --skip-bad; the tables of record
files name each record's file, those of a run file none; Ctrl+C leaves no
table behind; the progress bar shows on a terminal only; --report draws the run's figure;
the simulated drift moves the run's largest amplitudes from row to row as its seed predicts.

Usage: run_tables.py CAMVIEW_RENDER   (exit 77: skipped, pandas, numpy or h5py is missing)
"""

import concurrent.futures
import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
try:
    import h5py
    import numpy as np
    import pandas as pd
except ImportError as missing:
    print(f"SKIP: {missing}")
    sys.exit(SKIP)

RECORDS = 1000
failures = []


def check(name, condition):
    if not condition:
        failures.append(name)
        print(f"FAILED: {name}")


def run(tool, *args, **kwargs):
    return subprocess.run([tool, *map(str, args)], capture_output=True, text=True, **kwargs)


def natural(name):
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", name)]


def read_fact(path, fact="read"):
    with open(path) as lines:
        for line in lines:
            if line.startswith(f"# {fact}: "):
                return line[len(f"# {fact}: "):].strip()
    return ""


def load_bars(path):
    # As the README shows.
    return pd.read_csv(path, comment="#", float_precision="round_trip", parse_dates=["read_at"])


def own_tables(tool, workdir, records):
    """Each record's own --bars-csv and --csv, in acquisition order."""
    ordered = sorted(records, key=lambda p: (read_fact(p), natural(os.path.basename(p))))

    def own(i):
        path = ordered[i]
        bars, samples = os.path.join(workdir, f"own{i}-bars.csv"), os.path.join(workdir, f"own{i}.csv")
        subprocess.run([tool, path, "--bars-csv", bars, "--csv", samples], check=True)
        tables = (read_fact(path), pd.read_csv(bars, comment="#", float_precision="round_trip"),
                  pd.read_csv(samples, comment="#", float_precision="round_trip"))
        os.unlink(bars)
        os.unlink(samples)
        return tables

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        return list(pool.map(own, range(len(ordered))))


def tables_equal_own(tool, workdir, folder):
    bars_path, samples_path, h5_path = (os.path.join(workdir, n) for n in ("run.csv", "samples.csv", "run.h5"))
    done = run(tool, folder, "--bars-csv", bars_path, "--csv", samples_path, "--bars-h5", h5_path)
    check(f"the run tabled: {done.stderr}", done.returncode == 0)
    own = own_tables(tool, workdir, [os.path.join(folder, n) for n in os.listdir(folder)])

    bars = load_bars(bars_path)
    check(f"columns {list(bars.columns)}", list(bars.columns) ==
          ["record", "read_at", "row", "harmonic", "first_sample", "last_sample", "amplitude",
           "file"])
    check("64 rows a record", len(bars) == 64 * RECORDS)
    files = bars.groupby("record")["file"].agg(["nunique", "first"])
    check("each record's rows name its file",
          (files["nunique"] == 1).all() and sorted(files["first"]) == sorted(os.listdir(folder)))
    samples = pd.read_csv(samples_path, comment="#", float_precision="round_trip")
    check(f"sample columns {list(samples.columns)}",
          list(samples.columns) == ["record", "index", "code", "volts", "file"])
    with h5py.File(h5_path, "r") as f:
        amplitude = f["amplitude"][:]
        numbers, read_at = f["record"][:], f["read_at"][:]
        described = {n: f[n][:] for n in ("row", "harmonic", "first_sample", "last_sample")}
        texts = [f.attrs["format"], f["amplitude"].attrs["unit"], f["read_at"].attrs["unit"]]
    check(f"HDF5 texts as str: {texts}", texts == ["camview run bars, format 1", "V",
                                                   "ns since 1970-01-01T00:00:00Z"])
    check(f"HDF5 amplitude shape {amplitude.shape}", amplitude.shape == (RECORDS, 64))
    check("HDF5 record numbers, from 1", numbers.tolist() == list(range(1, RECORDS + 1)))

    for k, (read, own_bars, own_samples) in enumerate(own):
        mine = bars[bars["record"] == k + 1]
        columns = ["row", "harmonic", "first_sample", "last_sample", "amplitude"]
        check(f"record {k}: bars as its own --bars-csv",
              np.array_equal(mine[columns].to_numpy(), own_bars[columns].to_numpy()))
        check(f"record {k}: amplitudes in HDF5", np.array_equal(amplitude[k], own_bars["amplitude"].to_numpy()))
        check(f"record {k}: read_at", (mine["read_at"] == pd.Timestamp(read)).all() and
              pd.Timestamp(read_at[k], unit="ns", tz="UTC") == pd.Timestamp(read))
        mine_samples = samples[samples["record"] == k + 1]
        check(f"record {k}: samples as its own --csv",
              np.array_equal(mine_samples[["index", "code", "volts"]].to_numpy(),
                             own_samples[["index", "code", "volts"]].to_numpy()))
    for name, values in described.items():
        check(f"HDF5 {name}", np.array_equal(values, own[0][1][name].to_numpy()))
    return bars_path, samples_path, h5_path


def folder_records(folder):
    """The folder's records' codes and times, in acquisition order."""
    ordered = sorted((os.path.join(folder, n) for n in os.listdir(folder)),
                     key=lambda p: (read_fact(p), natural(os.path.basename(p))))
    codes = np.array([np.loadtxt(p, comments="#", dtype=np.uint16) for p in ordered])
    times = np.array([pd.Timestamp(read_fact(p)).value for p in ordered], dtype=np.int64)
    return codes, times, read_fact(ordered[0])


def write_run(path, records, **layout):
    """Records as a run file of the documented layout."""
    codes, times, started_at = records
    with h5py.File(path, "w", libver="latest") as f:
        f.attrs.update({"format": "camview run", "format_version": 1, "source": "simulated bench",
                        "crate": np.int16(0), "recorder_station": np.int16(17),
                        "trigger_station": np.int16(11), "samples": np.int16(4096),
                        "volts_per_code": np.float32(0.005), "code_offset": np.int32(2048),
                        "sample_interval_s": 250e-9, "program_version": "test",
                        "started_at": started_at})
        f.create_dataset("codes", data=codes, chunks=(1, 4096), maxshape=(None, 4096), **layout)
        read_at = f.create_dataset("read_at", data=times, chunks=(1024,), maxshape=(None,))
        read_at.attrs.update({"unit": "ns", "epoch": "1970-01-01T00:00:00Z"})


def run_file(tool, workdir, folder, first):
    """A run file tables as its records' files do, whatever its chunks' filters."""
    from_files = load_bars(first[0])
    with h5py.File(first[2]) as f:
        amplitudes = f["amplitude"][:]
    records = folder_records(folder)
    for name, layout in [("shuffled and deflated", {"shuffle": True, "compression": "gzip", "compression_opts": 1}),
                         ("deflated", {"compression": "gzip"}), ("stored plain", {})]:
        run_path = os.path.join(workdir, "RUN.h5")
        write_run(run_path, records, **layout)
        bars_path, h5_path = os.path.join(workdir, "from-run.csv"), os.path.join(workdir, "from-run.h5")
        done = run(tool, run_path, "--bars-csv", bars_path, "--bars-h5", h5_path)
        check(f"run {name} tabled: {done.stderr}", done.returncode == 0)
        bars = load_bars(bars_path)
        columns = ["record", "read_at", "row", "harmonic", "first_sample", "last_sample", "amplitude"]
        check(f"run {name}: the table of its records' files",
              bars[columns].equals(from_files[columns]))
        with h5py.File(h5_path) as f:
            check(f"run {name}: HDF5 amplitudes", np.array_equal(f["amplitude"][:], amplitudes))
            check(f"run {name}: sample interval", (f["sample_interval_s"][:] == 250e-9).all())
    # With its sample interval known, seconds and hertz beside samples and cycles.
    check("time_s", np.array_equal(bars["time_s"], bars["first_sample"] * 250e-9))
    check("frequency_hz", np.array_equal(bars["frequency_hz"], bars["harmonic"] / (4096 * 250e-9)))
    done = run(tool, run_path, "--record", "10:20", "--bars-h5", h5_path)
    with h5py.File(h5_path) as f:
        check("records 10 to 20", f["record"][:].tolist() == list(range(10, 21)) and
              np.array_equal(f["amplitude"][:], amplitudes[9:20]))
        # Where the table came from, on the file itself.
        facts = {name: f.attrs.get(name) for name in
                 ("source", "first_record", "last_record", "sample_interval_s", "program_version")}
        check(f"the source run, its records and the interval: {facts}",
              facts["source"] == "RUN.h5" and facts["first_record"] == 10 and
              facts["last_record"] == 20 and facts["sample_interval_s"] == 250e-9 and
              bool(facts["program_version"]))
    beyond = run(tool, run_path, "--record", f"10:{RECORDS + 1}", "--bars-h5", h5_path)
    check(f"a range beyond the run refused: {beyond.stderr}",
          beyond.returncode == 2 and f"has {RECORDS} records" in beyond.stderr)


def named_files(tool, workdir, folder):
    """Folder tables name each record's file, in the order tabled, as CSV quotes a cell and as
    HDF5 strings; a record left out leaves its name out; a run file's tables name none."""
    named = os.path.join(workdir, "named")
    os.mkdir(named)
    # Five records, read a second apart but for the last two, of one millisecond, which go
    # by name (UTF-8 by its code points: "b" before "ü"). The fourth is cut short, its
    # header still placing it there.
    names = ["plain.rec", "a comma, here.rec", 'a "quote".rec', "broken.rec", "ünï µs.rec"]
    seconds = [1, 2, 3, 4, 4]
    for name, second, source in zip(names, seconds, sorted(os.listdir(folder))):
        with open(os.path.join(folder, source)) as f:
            lines = f.readlines()
        lines = [f"# read: 2027-01-01T00:00:0{second}.000Z\n" if line.startswith("# read: ")
                 else line for line in lines]
        with open(os.path.join(named, name), "w") as f:
            f.writelines(lines[:20] if name == "broken.rec" else lines)
    good = [(number, name) for number, name in enumerate(names, 1) if name != "broken.rec"]

    def tabled(source, *more):
        out = [os.path.join(workdir, f"named.{ext}") for ext in ("bars.csv", "samples.csv", "h5")]
        done = run(tool, source, *more, "--bars-csv", out[0], "--csv", out[1], "--bars-h5", out[2])
        check(f"{os.path.basename(source)} tabled {more}: {done.stderr}", done.returncode == 0)
        return done, out

    done, (bars_path, samples_path, h5_path) = tabled(named, "--skip-bad")
    check(f"the cut record left out: {done.stderr!r}", "broken.rec" in done.stderr)
    for path, rows in ((bars_path, 64), (samples_path, 4096)):
        table = pd.read_csv(path, comment="#")
        name = os.path.basename(path)
        check(f"{name}: file last", table.columns[-1] == "file")
        check(f"{name}: its head says what file is", read_fact(path, "file") != "")
        per_record = table.groupby("record", sort=False)["file"].agg(["unique", "size"])
        check(f"{name}: each record's rows name its own file: {per_record}",
              [(r, list(u)) for r, u in per_record["unique"].items()] ==
              [(r, [n]) for r, n in good] and (per_record["size"] == rows).all())
    with open(bars_path, encoding="utf-8") as f:
        quoted = f.read()
    check("the names quoted as CSV quotes a cell",
          ',"a comma, here.rec"\n' in quoted and ',"a ""quote"".rec"\n' in quoted and
          ",plain.rec\n" in quoted)
    with h5py.File(h5_path) as f:
        files = f["file"]
        kind = h5py.check_string_dtype(files.dtype)
        check(f"HDF5 file: variable-length UTF-8, chunked and extendible: {kind} {files.chunks}",
              kind is not None and kind.encoding == "utf-8" and kind.length is None and
              files.chunks is not None and files.maxshape == (None,))
        check(f"HDF5 file: each record's name, in order: {files.asstr()[:]}",
              list(zip(f["record"][:].tolist(), files.asstr()[:])) == good)

    # A run file of the same records: no names, neither column nor dataset.
    os.unlink(os.path.join(named, "broken.rec"))
    run_path = os.path.join(workdir, "named-run.h5")
    write_run(run_path, folder_records(named))
    _, (bars_path, samples_path, h5_path) = tabled(run_path)
    for path in (bars_path, samples_path):
        table = pd.read_csv(path, comment="#")
        check(f"a run's {os.path.basename(path)} has no file column: {list(table.columns)}",
              "file" not in table.columns and read_fact(path, "file") == "")
    with h5py.File(h5_path) as f:
        check(f"a run's HDF5 table has no file dataset: {list(f)}", "file" not in f)


def run_figure(tool, workdir, folder):
    """--report over many records draws the run's figure, beside the tables."""
    figure, bars = os.path.join(workdir, "run.pdf"), os.path.join(workdir, "figure-bars.h5")
    done = run(tool, folder, "--report", figure, "--bars-h5", bars)
    check(f"the run's figure drawn: {done.stderr}", done.returncode == 0)
    text = subprocess.run(["pdftotext", figure, "-"], capture_output=True, text=True).stdout
    check(f"the figure names the run: {text[:80]!r}", f"Records 1 to {RECORDS} of {os.path.basename(folder.rstrip('/'))}" in text)


def drift_follows_its_seed(tool, workdir):
    """A run of the simulated drift: one sine of 4 * 2^(3u) cycles per record at 0.5 + v V,
    u and v up and down over a course of 64 records, v a quarter course ahead, record r at
    step (seed + r) of the course. Where 3u is near a whole number the row of that harmonic
    holds the record's largest amplitudes, at about 0.5 + v V."""
    seed, course = 40, 64
    run_path = os.path.join(workdir, "drift.h5")
    table, figure = os.path.join(workdir, "drift-bars.h5"), os.path.join(workdir, "drift.pdf")
    taken = run(tool, "--sim-signal", "drift", "--sim-seed", seed, "--run", run_path, "--keys", "c",
                "--records", course)
    check(f"the drift taken: {taken.stderr}", taken.returncode == 0)
    done = run(tool, run_path, "--bars-h5", table, "--report", figure)
    check(f"the drift tabled and drawn: {done.stderr}", done.returncode == 0 and os.path.getsize(figure) > 0)
    with h5py.File(table, "r") as f:
        amplitude, harmonic, row = f["amplitude"][:], f["harmonic"][:], f["row"][:]
    check(f"the drift's table holds its {course} records", amplitude.shape == (course, 64))

    def triangle(step):
        return (step if step <= course // 2 else course - step) / (course // 2)

    for r in range(min(course, amplitude.shape[0])):
        step = (seed + r) % course
        octaves = 3 * triangle(step)
        if abs(octaves - round(octaves)) > 0.1:
            continue
        expected = 4 * 2 ** round(octaves)
        means = {int(h): amplitude[r][(row > 0) & (harmonic == h)].mean() for h in (1, 2, 4, 8, 16, 32)}
        loudest = max(means, key=means.get)
        volts = 0.5 + triangle((step + course // 4) % course)
        check(f"drift record {r + 1} (step {step}): loudest row {loudest}, expected {expected}",
              loudest == expected)
        check(f"drift record {r + 1}: {means[expected]:.3f} V in row {expected}, expected {volts:.3f}",
              abs(means[expected] - volts) < 0.05 * volts)


def same_bytes_on_any_threads(tool, workdir, folder, first):
    for jobs in (1, 3, 8):
        out = [os.path.join(workdir, f"j{jobs}.{ext}") for ext in ("csv", "samples.csv", "h5")]
        done = run(tool, f"-j{jobs}", folder, "--bars-csv", out[0], "--csv", out[1], "--bars-h5", out[2])
        check(f"-j{jobs} ran", done.returncode == 0)
        for mine, theirs in zip(out, first):
            with open(mine, "rb") as a, open(theirs, "rb") as b:
                check(f"-j{jobs}: {os.path.basename(mine)} byte for byte", a.read() == b.read())


def bad_record(tool, workdir, folder):
    bad_folder = os.path.join(workdir, "with-bad")
    shutil.copytree(folder, bad_folder)
    bad = os.path.join(bad_folder, "camview-broken.rec")
    with open(bad, "w") as f:
        f.write("# camview record, format 1\n1\n2\n")
    target = os.path.join(workdir, "kept.csv")
    with open(target, "w") as f:
        f.write("before\n")
    h5 = os.path.join(workdir, "refused.h5")
    refused = run(tool, bad_folder, "--bars-csv", target, "--bars-h5", h5)
    check(f"refused without --skip-bad: {refused.returncode}", refused.returncode == 2)
    check(f"the bad record named: {refused.stderr!r}", bad in refused.stderr)
    check("nothing written", open(target).read() == "before\n" and not os.path.exists(h5))
    skipped = run(tool, "--skip-bad", bad_folder, "--bars-csv", target, "--bars-h5", h5)
    check(f"tabled with --skip-bad: {skipped.stderr}", skipped.returncode == 0)
    check("the bad record named as left out", bad in skipped.stderr and "left out" in skipped.stderr)
    check("every good record tabled", len(load_bars(target)) == 64 * RECORDS)
    samples = os.path.join(workdir, "kept-samples.csv")
    skipped = run(tool, "--skip-bad", bad_folder, "-j3", "--bars-csv", target, "--csv", samples)
    check(f"both tables with --skip-bad: {skipped.stderr}", skipped.returncode == 0)
    for table in (target, samples):
        # The head counts what is tabled, not what was named.
        check(f"{os.path.basename(table)} counts the records tabled: {read_fact(table, 'records')}",
              read_fact(table, "records") == str(RECORDS))
    # Nothing tabled is no table: every record named is bad.
    only_bad = run(tool, "--skip-bad", bad, bad, "--bars-csv", target)
    check(f"nothing tabled is refused: {only_bad.returncode} {only_bad.stderr!r}",
          only_bad.returncode == 2 and "no record could be tabled" in only_bad.stderr)
    check("nothing tabled writes nothing", read_fact(target, "records") == str(RECORDS))
    leftovers = [n for n in os.listdir(workdir) if n.startswith(".")]
    check(f"no temporaries left: {leftovers}", not leftovers)


def interrupted(tool, workdir, folder):
    # The folder named many times over: a run long enough to interrupt.
    target = os.path.join(workdir, "interrupted.csv")
    h5 = os.path.join(workdir, "interrupted.h5")
    args = [tool, "-j2", "--bars-csv", target, "--bars-h5", h5, "--csv", os.devnull] + [folder] * 20
    proc = subprocess.Popen(args, stderr=subprocess.PIPE)
    # Once rows of the tables are being written.
    def writing():
        for name in os.listdir(workdir):
            try:
                if name.startswith(".interrupted.") and os.path.getsize(os.path.join(workdir, name)) > 0:
                    return True
            except FileNotFoundError:
                pass
        return False

    while proc.poll() is None and not writing():
        time.sleep(0.01)
    proc.send_signal(signal.SIGINT)
    proc.wait(timeout=60)
    check(f"Ctrl+C ends the run: {proc.returncode}", proc.returncode == -signal.SIGINT)
    check("no table after Ctrl+C", not os.path.exists(target) and not os.path.exists(h5))
    leftovers = [n for n in os.listdir(workdir) if n.startswith(".")]
    check(f"no temporaries after Ctrl+C: {leftovers}", not leftovers)


def progress(tool, workdir, folder):
    args = [tool, "-j2", "--bars-csv", os.devnull] + [folder] * 10
    plain = run(tool, *args[1:])
    check(f"no progress when standard error is not a terminal: {plain.stderr!r}", plain.stderr == "")
    main, sub = pty.openpty()
    proc = subprocess.Popen(args, stderr=sub)
    os.close(sub)
    shown = b""
    while True:
        try:
            chunk = os.read(main, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    proc.wait()
    os.close(main)
    check(f"progress on a terminal: {shown[-200:]!r}", b"records/s" in shown and b"left" in shown)
    check(f"the progress line says the tables' size: {shown[-200:]!r}",
          re.search(rb"tables of about [\d.]+ [kMG]B", shown) is not None)


def too_large(tool, workdir, folder):
    """A table that will not fit its file system is refused before anything is written there,
    with a size close to the table's own; what could not be tried, or None."""
    if os.geteuid() != 0:
        return "a small file system needs root"
    some = os.path.join(workdir, "some-records")
    os.mkdir(some)
    for name in sorted(os.listdir(folder), key=natural)[:30]:
        shutil.copy(os.path.join(folder, name), some)
    whole = os.path.join(workdir, "samples.csv")
    check("30 records' samples tabled", run(tool, some, "--csv", whole).returncode == 0)
    small = os.path.join(workdir, "small")
    os.mkdir(small)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", small]).returncode != 0:
        return "no tmpfs could be mounted"
    try:
        refused = run(tool, some, "--csv", os.path.join(small, "samples.csv"))
        said = re.search(r"the tables need about ([\d.]+) MB, and their file system has", refused.stderr)
        check(f"a table too large for its disk refused: {refused.returncode} {refused.stderr!r}",
              refused.returncode == 6 and said is not None)
        check(f"nothing written on the small disk: {os.listdir(small)}", os.listdir(small) == [])
        actual = os.path.getsize(whole) / 1e6
        check(f"the size said, {said and said.group(1)} MB, is the table's ({actual:.2f} MB)",
              said is not None and abs(float(said.group(1)) - actual) <= 0.1 * actual)
    finally:
        subprocess.run(["umount", small])
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="run-tables-") as workdir:
        folder = os.path.join(workdir, "records")
        os.mkdir(folder)
        subprocess.run([tool, "--keys", "c", "--records", str(RECORDS), "--keep-records", folder],
                       check=True, capture_output=True)
        first = tables_equal_own(tool, workdir, folder)
        same_bytes_on_any_threads(tool, workdir, folder, first)
        run_file(tool, workdir, folder, first)
        named_files(tool, workdir, folder)
        run_figure(tool, workdir, folder)
        bad_record(tool, workdir, folder)
        interrupted(tool, workdir, folder)
        progress(tool, workdir, folder)
        not_tried = too_large(tool, workdir, folder)
        drift_follows_its_seed(tool, workdir)
    print(f"{len(failures)} failed")
    if not failures and not_tried:
        print(f"skipped: {not_tried}")
        return 77
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
