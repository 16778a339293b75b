"""The module's bars and tables are the command's, bit for bit."""

import h5py
import numpy as np
import pandas as pd
import pytest

import camview
from conftest import as_csv_gives, read_bars_csv, render


def sources(made):
    """What a table is made of, as the module and as the command take it: (module, command)."""
    records = sorted(str(p) for p in made["folder"].iterdir())
    return {
        "run": (made["timed"], [made["timed"]]),
        "run range": ((made["timed"], "3:7"), [made["timed"], "--record", "3:7"]),
        "run from": ((made["timed"], (10, None)), [made["timed"], "--record", "10:"]),
        "run without interval": (made["untimed"], [made["untimed"]]),
        "run of two blocks of times": (made["blocks"], [made["blocks"]]),
        "folder": (made["folder"], [made["folder"]]),
        "record files": (records[::-1][:4], records[::-1][:4]),
        # A table of one record file, as the command gives it when the HDF5 table is asked too.
        "one record file": (records[2], [records[2]]),
    }


@pytest.mark.parametrize("case", ["run", "run range", "run from", "run without interval",
                                  "run of two blocks of times", "folder", "record files", "one record file"])
def test_tables_equal_the_command_bars_csv(made, tmp_path, case):
    source, command = sources(made)[case]
    records = None
    if isinstance(source, tuple):
        source, records = source
    csv, h5 = tmp_path / "bars.csv", tmp_path / "bars.h5"
    render(*command, "--bars-csv", csv, "--bars-h5", h5)
    expected = read_bars_csv(csv)
    for jobs in [1, 3]:
        table = camview.bars_table(source, records=records, jobs=jobs)
        pd.testing.assert_frame_equal(as_csv_gives(table), expected, check_exact=True)
    with h5py.File(h5) as f:
        assert np.array_equal(table["amplitude"].to_numpy().reshape(-1, 64), f["amplitude"][:])
        assert np.array_equal(table["record"].to_numpy()[::64], f["record"][:])
        # The CSV gives the times to the millisecond; the module, as the HDF5 table, to the
        # nanosecond.
        read_at = table["read_at"].dt.tz_localize(None).to_numpy()
        assert np.array_equal(read_at[::64].view(np.int64), f["read_at"][:])


def test_bars_of_codes_are_the_tables_amplitudes(made, tmp_path):
    h5 = tmp_path / "bars.h5"
    render(made["timed"], "--bars-h5", h5)
    with h5py.File(h5) as f:
        expected = f["amplitude"][:]
    with camview.Run(made["timed"]) as run:
        codes = run.codes[:]
    many = camview.bars(codes, jobs=4)
    assert many.shape == (12, 64) and many.dtype == np.float64
    assert np.array_equal(many, expected)
    assert np.array_equal(camview.bars(codes[5]), expected[5])
    # Other whole numbers in range are taken as codes.
    assert np.array_equal(camview.bars(codes[:3].astype(np.int64).tolist()), expected[:3])


def test_a_bad_record_is_left_out_with_a_warning_when_asked(made, tmp_path):
    records = sorted(str(p) for p in made["folder"].iterdir())
    bad = tmp_path / "bad.rec"
    bad.write_text("# camview record, format 1\n1\n")
    with pytest.warns(UserWarning, match="bad.rec"):
        table = camview.bars_table(records[:2] + [str(bad)], skip_bad=True)
    assert table["record"].unique().tolist() == [1, 2]


def test_a_table_says_where_its_data_is_from_and_joins_the_runs_times(made, tmp_path):
    noted = tmp_path / "noted.h5"
    render("--run", noted, "--keys", "c", "--records", 2, "--note", "bench B, 3 m cable")
    for source, attrs in [(made["timed"], {"source": "timed.h5", "sample_interval_s": 2.5e-7}),
                          (made["untimed"], {"source": "untimed.h5"}),
                          (noted, {"source": "noted.h5", "note": "bench B, 3 m cable"})]:
        table = camview.bars_table(source)
        assert table.attrs == attrs, source
        with camview.Run(source) as run:
            # A join on the time of each record finds every one.
            joined = table.assign(read_at=table["read_at"].dt.tz_localize(None)).merge(
                pd.DataFrame({"read_at": run.read_at, "k": range(len(run))}), on="read_at")
            assert len(joined) == len(table) and (joined["k"] + 1 == joined["record"]).all()


def test_the_version_is_the_programs():
    assert render("--version").stdout.split() == ["camview-render", camview.__version__]
