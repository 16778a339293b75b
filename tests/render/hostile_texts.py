#!/usr/bin/env python3
"""Hostile texts (line breaks of every kind, bytes that are not UTF-8, control characters,
a formula, a backslash) as a run's note, a run's name and record files' names, through
every writer: the record file `s` saves, the CSV tables, the bars' HDF5 file, the SVG and
PDF figures, the Python module and the server's answers. Each saved file is read back as
its users read it: the record file by camview-render, the CSV by pandas, the SVG by
xmllint, the HDF5 by h5py's asstr(); and the note comes back from the record file with its
very bytes.

Usage: hostile_texts.py CAMVIEW_RENDER PYTHON_MODULE_DIR|- CAMVIEW_SERVE
(exit 77: skipped, numpy, h5py or pandas is missing)
"""

import glob
import io
import json
import os
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "runs"))
from crafted_runs import check, codes_of, failures, h5py, np  # noqa: E402

try:
    import pandas
except ImportError as missing:
    print(f"SKIP: {missing}")
    sys.exit(77)

TEXTS = {
    "lf": b"two\nlines",
    "crlf": b"two\r\nlines",
    "lone-cr": b"two\rlines",
    "latin-1": b"caf\xe9",
    "bell": b"ring\x07ring",
    "formula": b'=HYPERLINK("x")',
    "backslash": b"C:\\new\\table",
    "quote-comma": b'say "a, b"',
}
ATTRS = {"format": "camview run", "format_version": np.int32(1), "source": "simulated bench",
         "crate": np.int16(0), "recorder_station": np.int16(17), "trigger_station": np.int16(11),
         "samples": np.int16(4096), "volts_per_code": np.float32(0.005),
         "code_offset": np.int32(2048), "sample_interval_s": 250e-9, "program_version": "test",
         "started_at": "2026-12-22T14:39:37.125Z"}
RECORDS = 3


def write_run(path, note):
    with h5py.File(path, "w", libver="latest") as f:
        f.attrs.update(ATTRS)
        # As another program may store it: the bytes as they are, in a fixed-length text.
        f.attrs.create("note", np.bytes_(note))
        f.create_dataset("codes", data=codes_of(RECORDS), chunks=(1, 4096),
                         maxshape=(None, 4096), shuffle=True, compression="gzip")
        read_at = f.create_dataset("read_at", data=1798000000000000000 +
                                   np.arange(RECORDS, dtype=np.int64) * 1000, maxshape=(None,))
        read_at.attrs.update({"unit": "ns", "epoch": "1970-01-01T00:00:00Z"})


def render(tool, *args, cwd=None):
    return subprocess.run([tool, *args], capture_output=True, timeout=120, cwd=cwd)


def fact(text, name):
    """The value of a "# name: " line of a file's text (bytes), or None."""
    prefix = b"# " + name + b": "
    for line in text.split(b"\n"):
        if line.startswith(prefix):
            return line[len(prefix):]
    return None


def read_csv(label, path, rows, numpy_too=True):
    raw = open(path, "rb").read()
    check(f"{label}: UTF-8 throughout", raw.decode("utf-8", "strict") is not None)
    table = pandas.read_csv(io.BytesIO(raw), comment="#")
    check(f"{label}: {rows} rows, not {len(table)}", len(table) == rows)
    check(f"{label}: the record column numbers", table["record"].dtype.kind == "i")
    if numpy_too:  # numpy reads no quoted cell: the tables without names of files
        genfromtxt = np.genfromtxt(io.BytesIO(raw), delimiter=",", comments="#", names=True,
                                   dtype=None, encoding="utf-8")
        check(f"{label}: numpy reads {rows} rows", len(genfromtxt) == rows)
    return table


def through_a_run(tool, work, name, note):
    """The note as a run's attribute and, with the same text, the run's own name."""
    # A name may not hold a slash; every other byte of the texts may be in one.
    run = os.path.join(work.encode(), name.encode() + b"-" + note.replace(b"/", b"_") + b".h5")
    write_run(run, note)
    label = f"{name} note"
    saved = os.path.join(work, name + "-saved")
    os.mkdir(saved)
    done = render(tool, run, "--keys", "s", "--save-dir", saved)
    check(f"{label}: s saves: {done.stderr!r}", done.returncode == 0)
    recs = glob.glob(os.path.join(saved, "*.rec"))
    check(f"{label}: one record saved", len(recs) == 1)
    if len(recs) != 1:
        return
    rec = open(recs[0], "rb").read()
    lines = rec.split(b"\n")
    check(f"{label}: the record is its header and 4096 codes, one a line",
          lines[-1] == b"" and all(line.startswith(b"# ") for line in lines[:-4097]) and
          all(line.isdigit() for line in lines[-4097:-1]))
    check(f"{label}: UTF-8 throughout", rec.decode("utf-8", "strict") is not None)
    # Saved again from the record read back: the same file, note and run name included.
    again = os.path.join(work, name + "-again")
    os.mkdir(again)
    done = render(tool, recs[0], "--keys", "s", "--save-dir", again)
    check(f"{label}: the saved record reads back: {done.stderr!r}", done.returncode == 0)
    recs_again = glob.glob(os.path.join(again, "*.rec"))
    if len(recs_again) == 1:
        back = open(recs_again[0], "rb").read()
        check(f"{label}: the note read back as written",
              fact(back, b"note") == fact(rec, b"note") and fact(rec, b"note") is not None)
        check(f"{label}: the run read back as written", fact(back, b"run") == fact(rec, b"run"))
    # The tables, through pandas and numpy; their note line keeps the bytes in escapes.
    for option, rows in (("--bars-csv", 64 * RECORDS), ("--csv", 4096 * RECORDS)):
        out = os.path.join(work, f"{name}{option}.csv")
        done = render(tool, run, option, out)
        check(f"{label} {option}: written: {done.stderr!r}", done.returncode == 0)
        if done.returncode == 0:
            read_csv(f"{label} {option}", out, rows)
    # The figures: an SVG that is XML, a PDF that is drawn.
    for form in ("svg", "pdf"):
        out = os.path.join(work, f"{name}.{form}")
        done = render(tool, run, "--report", out)
        check(f"{label} {form} figure: written: {done.stderr!r}", done.returncode == 0)
    svg = os.path.join(work, f"{name}.svg")
    if os.path.exists(svg):
        lint = subprocess.run(["xmllint", "--noout", svg], capture_output=True, text=True)
        check(f"{label} svg figure: XML: {lint.stderr[:200]!r}", lint.returncode == 0)
    bars_h5 = os.path.join(work, f"{name}.bars.h5")
    done = render(tool, run, "--bars-h5", bars_h5)
    check(f"{label} --bars-h5: written: {done.stderr!r}", done.returncode == 0)
    if done.returncode == 0:
        with h5py.File(bars_h5) as f:
            check(f"{label} --bars-h5: the note is text, as far as it is UTF-8",
                  f.attrs["note"] == note.decode("utf-8", "replace"))
    # Python: the run by the name os.listdir gives, and its note as text (in a build with
    # the module; "-" says this one has none).
    if os.environ["PYTHONPATH"] == "-":
        return
    python = subprocess.run(
        [sys.executable, "-c",
         "import os, sys, camview\n"
         "name = [n for n in os.listdir(sys.argv[1]) if n.endswith('.h5') and\n"
         "        os.fsencode(n) == os.path.basename(os.fsencode(sys.argv[2]))][0]\n"
         "with camview.Run(os.path.join(sys.argv[1], name)) as run:\n"
         "    print(len(run), repr(run.attrs['note']))\n"
         "table = camview.bars_table(os.path.join(sys.argv[1], name))\n"
         "print(len(table))\n", work, os.fsdecode(run)],
        capture_output=True, text=True, timeout=120)
    check(f"{label} through Python: {python.stderr[-300:]!r}",
          python.returncode == 0 and python.stdout.split()[0] == str(RECORDS) and
          python.stdout.split()[-1] == str(64 * RECORDS))


def through_record_files(tool, work):
    """The texts as record files' names in one folder: the file column keeps them."""
    folder = os.path.join(work, "named").encode()
    os.mkdir(folder)
    source = os.path.join(work, "one.h5")
    write_run(source, b"plain")
    saved = os.path.join(work, "one-saved")
    os.mkdir(saved)
    render(tool, source, "--keys", "s", "--save-dir", saved)
    record = open(glob.glob(os.path.join(saved, "*.rec"))[0], "rb").read()
    names = sorted(text.replace(b"/", b"_") + b".rec" for text in TEXTS.values())
    for name in names:
        open(os.path.join(folder, name), "wb").write(record)
    out = os.path.join(work, "named.csv")
    done = render(tool, folder, "--bars-csv", out)
    check(f"record files' names --bars-csv: written: {done.stderr!r}", done.returncode == 0)
    if done.returncode != 0:
        return
    table = read_csv("record files' names --bars-csv", out, 64 * len(names), False)
    shown = set(table["file"])
    for name in names:
        expected = name.decode("utf-8", "replace")
        if expected[0] in "=+-@":
            expected = "'" + expected
        check(f"record file {name!r}: its name in the file column", expected in shown)
    bars_h5 = os.path.join(work, "named.bars.h5")
    done = render(tool, folder, "--bars-h5", bars_h5)
    check(f"record files' names --bars-h5: written: {done.stderr!r}", done.returncode == 0)
    if done.returncode == 0:
        with h5py.File(bars_h5) as f:
            files = f["file"].asstr()[()]
            check("record files' names --bars-h5: asstr() reads every name",
                  len(files) == len(names))


def through_the_server(serve_tool, tool, work):
    """The runs' notes through camview-serve's answers: JSON, its page, the figure, the record
    and the bars, each read back as a browser, pandas or this program reads it."""
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "serve"))
    from hostile_requests import Server

    def get(address, target):
        """(status, headers, body), as a browser takes a streamed answer."""
        try:
            with urllib.request.urlopen(f"http://{address[0]}:{address[1]}{target}",
                                        timeout=60) as answer:
                return answer.status, answer.headers, answer.read()
        except urllib.error.HTTPError as refused:
            return refused.code, refused.headers, refused.read()
    folder = os.path.join(work, "served")
    os.mkdir(folder)
    for name, text in TEXTS.items():
        write_run(os.path.join(folder, name + ".h5"), text)
    server = Server(serve_tool, [folder])
    try:
        for name in TEXTS:
            label = f"{name} note through the server"
            answers = {part: get(server.address, f"/run/{name}.h5{part}")
                       for part in ("", "/facts", "/figure.svg", "/record.rec", "/bars.csv")}
            for part, (status, _, body) in answers.items():
                check(f"{label}: {part or 'the page'}: 200, not {status}", status == 200)
                check(f"{label}: {part or 'the page'}: UTF-8",
                      body.decode("utf-8", "replace").encode() == body)
            check(f"{label}: the facts are JSON", isinstance(json.loads(answers["/facts"][2]), dict))
            svg = os.path.join(work, f"served-{name}.svg")
            open(svg, "wb").write(answers["/figure.svg"][2])
            lint = subprocess.run(["xmllint", "--noout", svg], capture_output=True, text=True)
            check(f"{label}: the figure is XML: {lint.stderr[:200]!r}", lint.returncode == 0)
            rec = os.path.join(work, f"served-{name}.rec")
            open(rec, "wb").write(answers["/record.rec"][2])
            done = render(tool, rec, "--bars-csv", os.path.join(work, f"served-{name}.csv"))
            check(f"{label}: the record reads back: {done.stderr!r}", done.returncode == 0)
            check(f"{label}: the record keeps the note",
                  fact(answers["/record.rec"][2], b"note") ==
                  fact(open(os.path.join(work, f"served-{name}.csv"), "rb").read(), b"note"))
            bars = pandas.read_csv(io.BytesIO(answers["/bars.csv"][2]), comment="#")
            check(f"{label}: the bars, {len(bars)} rows", len(bars) == 64 * RECORDS)
    finally:
        server.stop()


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    tool, serve_tool = sys.argv[1], sys.argv[3]
    os.environ["PYTHONPATH"] = sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="hostile-texts-") as work:
        for name, text in TEXTS.items():
            through_a_run(tool, work, name, text)
        through_record_files(tool, work)
        through_the_server(serve_tool, tool, work)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
