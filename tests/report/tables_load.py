#!/usr/bin/env python3
"""camview-render's CSV tables, loaded the way a lab loads them.

Each table must load with pandas.read_csv(FILE, comment='#') and with
numpy.genfromtxt(FILE, delimiter=',', names=True, comments='#'), give the same columns and
values both ways, and hold the program's numbers exactly: 0.005 V per code, each sample's
volts, and each bar's amplitude in volts whatever the bar scale. numpy reads every number
exactly; pandas' default float parser trades exactness for speed (a 17-digit value may
come back some 1e-13 off), so its values are checked to 1e-12, and exactly with
float_precision='round_trip'.

Usage: tables_load.py CAMVIEW_RENDER   (exit 77: skipped, pandas or numpy is missing)
"""

import os
import re
import subprocess
import sys
import tempfile

SKIP = 77
try:
    import numpy as np
    import pandas as pd
except ImportError as missing:
    print(f"SKIP: {missing}")
    sys.exit(SKIP)

SAMPLES = ["index", "code", "volts"]
BARS = ["row", "harmonic", "first_sample", "last_sample", "amplitude", "height"]
LEVEL_CODE = 2114  # 0.33 V

failures = []


def check(name, condition):
    if not condition:
        failures.append(name)
        print(f"FAILED: {name}")


def render(tool, workdir, name, *args):
    samples = os.path.join(workdir, name + "-samples.csv")
    bars = os.path.join(workdir, name + "-bars.csv")
    subprocess.run([tool, *args, "--csv", samples, "--bars-csv", bars], check=True,
                   stdout=subprocess.DEVNULL)
    return samples, bars


def load(path, columns, name):
    """The table both ways, checked to agree; the pandas frame is returned."""
    plain = pd.read_csv(path, comment="#")
    frame = pd.read_csv(path, comment="#", float_precision="round_trip")
    table = np.genfromtxt(path, delimiter=",", names=True, comments="#")
    check(f"{name}: pandas columns {list(plain.columns)}", list(plain.columns) == columns)
    check(f"{name}: numpy names {table.dtype.names}", list(table.dtype.names) == columns)
    for column in columns:
        exact = np.array_equal(frame[column].to_numpy(dtype=float), table[column], equal_nan=True)
        check(f"{name}: {column} the same in pandas and numpy", exact)
        values = plain[column].to_numpy(dtype=float)
        near = np.allclose(values, table[column], rtol=1e-12, atol=0,
                           equal_nan=True)
        check(f"{name}: {column} in pandas' default parser", near)
    return frame


def facts(path):
    """The "# name: value" lines of a table."""
    with open(path) as lines:
        return dict(line[2:].rstrip("\n").split(": ", 1) for line in lines
                    if line.startswith("# ") and ": " in line)


def level_record(tool, workdir):
    codes = os.path.join(workdir, "level.txt")
    with open(codes, "w") as out:
        out.write(f"{LEVEL_CODE}\n" * 4096)
    samples_path, bars_path = render(tool, workdir, "level", "--keys", "r", "--codes", codes)

    header = facts(samples_path)
    check("volts per code is 0.005 exactly", float(header["volts per code"]) == 0.005)
    check("header facts", {k: header.get(k) for k in
                           ("source", "crate", "recorder station", "trigger station",
                            "samples", "code offset")} ==
          {"source": "simulated bench", "crate": "0", "recorder station": "17",
           "trigger station": "11", "samples": "4096", "code offset": "2048"})
    check("time of the readout in UTC ISO 8601",
          re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z", header["read"]) is not None)

    # The program's volts: (code - 2048) times the float 0.005, rounded once to a float.
    volts = np.float32((LEVEL_CODE - 2048) * np.float64(np.float32(0.005)))
    samples = load(samples_path, SAMPLES, "level samples")
    check("4096 samples, indexed", samples["index"].tolist() == list(range(4096)))
    check("every code", (samples["code"] == LEVEL_CODE).all())
    check("every sample's volts, read back as the float", (samples["volts"].astype(np.float32) == volts).all())
    with open(samples_path) as text:
        check("volts written shortest", "17,2114,0.32999998\n" in text.read())

    bars = load(bars_path, BARS, "level bars")
    check("64 bars", len(bars) == 64)
    full = bars.iloc[0]
    check("full-record bar first", (full["row"], full["harmonic"], full["first_sample"],
                                    full["last_sample"]) == (0, 0, 0, 4095))
    # Twice the level, exactly: the sums of one float are exact, and the scale is not in it.
    check(f"full-record amplitude {full['amplitude']!r}", full["amplitude"] == 2 * np.float64(volts))
    check("full-record height 79", full["height"] == 79)
    check("every row's bar 0 high", (bars["height"][1:] == 0).all())
    check("rows and harmonics", bars.groupby("row")["harmonic"].first().tolist() ==
          [0, 1, 2, 4, 8, 16, 32])


def test_signal(tool, workdir):
    samples_path, bars_path = render(tool, workdir, "start")
    _, doubled_path = render(tool, workdir, "doubled", "--keys", "<up>")
    header = facts(samples_path)
    check("test signal source", header["source"] == "test signal")
    check("test signal has no time", header["read"] == "none")

    samples = load(samples_path, SAMPLES, "test signal samples")
    check("test signal has no codes", samples["code"].isna().all())
    check("sample 256 is the first peak", samples["volts"][256] == 1.0)

    bars = load(bars_path, BARS, "test signal bars")
    doubled = load(doubled_path, BARS, "doubled scale bars")
    check("bar scale in the facts", (facts(bars_path)["bar scale"],
                                     facts(doubled_path)["bar scale"]) == ("600", "1200"))
    check("amplitudes do not follow the bar scale",
          np.array_equal(bars["amplitude"], doubled["amplitude"]))
    check("heights do", (bars["height"][1], doubled["height"][1]) == (12, 24))
    # Row 3's first window holds the quarter at its own harmonic: one volt within 600ths of
    # the chart's 0.001.
    check("a unit sine measures 1 V", abs(bars["amplitude"][4] - 1.0) < 0.001 / 600)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="report-tables-") as workdir:
        level_record(sys.argv[1], workdir)
        test_signal(sys.argv[1], workdir)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
