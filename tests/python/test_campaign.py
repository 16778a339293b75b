"""A campaign of runs tabled at once, from the command line and from Python: each run's own
table, one run after another in the order they began, each row naming its run."""

import shutil

import h5py
import numpy as np
import pandas as pd
import pytest

import camview
from conftest import read_bars_csv, refusal, render


@pytest.fixture(scope="module")
def campaign(tmp_path_factory, long_run):
    """A folder of runs whose names sort otherwise than they began: b (300 records, more than
    a batch), then a10, then a9; and a bars table beside them, which is no run."""
    folder = tmp_path_factory.mktemp("campaign")
    shutil.copy(long_run, folder / "b.h5")
    for name, records in [("a10.h5", 5), ("a9.h5", 40)]:
        render("--run", folder / name, "--keys", "c", "--records", records, "--sim-seed", records)
    render(folder / "b.h5", "--bars-h5", folder / "bars.h5")
    return folder, [folder / "b.h5", folder / "a10.h5", folder / "a9.h5"]


def expected_table(tmp_path, runs):
    """Each run's own CSV table, one after another, with its run's name as given."""
    tables = []
    for run in runs:
        csv = tmp_path / "one.csv"
        render(run, "--bars-csv", csv)
        tables.append(read_bars_csv(csv).assign(run=str(run)))
    return pd.concat(tables, ignore_index=True)


def test_a_folder_of_runs_and_runs_given_are_tabled_in_the_order_they_began(campaign, tmp_path):
    folder, runs = campaign
    expected = expected_table(tmp_path, runs)
    for source in [folder, runs[::-1]]:
        given = source if isinstance(source, list) else [source]
        csv, h5 = tmp_path / "all.csv", tmp_path / "all.h5"
        render(*given, "--bars-csv", csv, "--bars-h5", h5)
        table = read_bars_csv(csv)
        pd.testing.assert_frame_equal(table, expected, check_exact=True)
        with h5py.File(h5) as f:
            assert [name.decode() for name in f["run"][:]] == expected["run"].tolist()[::64]
            assert np.array_equal(f["amplitude"][:].ravel(), expected["amplitude"].to_numpy())
        module = camview.bars_table(source, jobs=3)
        assert module["run"].tolist() == expected["run"].tolist()
        assert np.array_equal(module["amplitude"].to_numpy(), expected["amplitude"].to_numpy())
        assert module["record"].tolist() == expected["record"].tolist()


def test_runs_are_refused_beside_record_files_and_with_a_range(campaign, made, tmp_path):
    folder, runs = campaign
    out = ["--bars-csv", tmp_path / "x.csv"]
    for given, says in [([runs[0], made["folder"]], "runs and record files are tabled apart"),
                        ([folder, "--record", "2:3"], "--record picks records of one run file")]:
        assert refusal(*given, *out).startswith(says), given
    with pytest.raises(ValueError, match="runs and record files are tabled apart"):
        camview.bars_table([runs[0], made["folder"]])
