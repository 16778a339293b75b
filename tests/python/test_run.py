"""camview.Run reads what h5py reads of a run, and only what is asked."""

import shutil
import subprocess
import sys

import h5py
import numpy as np
import pandas as pd

import camview
from conftest import render


def test_records_times_and_attributes_are_those_h5py_reads(made):
    with h5py.File(made["timed"], "r", swmr=True) as f, camview.Run(made["timed"]) as run:
        assert len(run) == len(run.codes) == 12 and run.codes.shape == (12, 4096)
        codes = f["codes"][:]
        one = run.codes[3]
        assert one.dtype == np.uint16 and np.array_equal(one, codes[3])
        for key in [slice(2, 9, 3), slice(None), slice(-2, None), [0, -1, 5]]:
            assert np.array_equal(run.codes[key], codes[key]), key
        assert np.array_equal(run.codes[-1], codes[11])
        assert run.read_at.dtype == np.dtype("datetime64[ns]")
        assert np.array_equal(run.read_at.view(np.int64), f["read_at"][:])
        attrs = run.attrs
        assert attrs.keys() == set(f.attrs.keys())
        for name, value in f.attrs.items():
            assert attrs[name] == value, name
            if isinstance(value, str):
                assert isinstance(attrs[name], str), name
            elif isinstance(value, np.integer):
                assert isinstance(attrs[name], int), name
            else:  # a float of the width the file holds
                assert np.dtype(type(attrs[name])) == value.dtype, name
    assert run.closed


def test_a_run_of_more_than_one_block_of_times(made):
    with h5py.File(made["blocks"], "r", swmr=True, locking=False) as f, camview.Run(made["blocks"]) as run:
        assert len(run) == 1030
        assert np.array_equal(run.read_at.view(np.int64), f["read_at"][:])
        assert np.array_equal(run.codes[1020:1030], f["codes"][1020:1030])
        assert np.array_equal(run.codes[[1023, 1024, -1]], f["codes"][[1023, 1024, 1029]])


def test_a_run_without_an_interval_has_no_such_attribute(made):
    with camview.Run(made["untimed"]) as run:
        assert "sample_interval_s" not in run.attrs and len(run) == 5


def test_volts_are_the_samples_table_of_the_command(made, tmp_path):
    samples = tmp_path / "samples.csv"
    render(made["timed"], "--record", 4, "--csv", samples)
    table = pd.read_csv(samples, comment="#", float_precision="round_trip")
    with camview.Run(made["timed"]) as run:
        volts = run.volts(3)
    assert volts.dtype == np.float32
    assert np.array_equal(volts, table["volts"].to_numpy(np.float32))


def test_outside_the_run_and_after_closing(made):
    run = camview.Run(made["untimed"])
    for key in [5, -6]:
        try:
            run.codes[key]
            raise AssertionError(key)
        except IndexError:
            pass
    run.close()
    try:
        len(run)
        raise AssertionError("a closed run has no length")
    except ValueError as closed:
        assert "closed" in str(closed)


def test_a_run_being_written_shows_new_records_after_refresh(tmp_path):
    path = tmp_path / "growing.h5"
    render("--run", path, "--keys", "c", "--records", 2)
    with camview.Run(path) as run:
        assert len(run) == 2
        render("--run", path, "--append", "--keys", "c", "--records", 3)
        assert len(run) == 2
        assert run.refresh() == 5 and len(run) == 5
        with h5py.File(path, "r", swmr=True) as f:
            assert np.array_equal(run.codes[2:], f["codes"][2:5])


def test_importing_needs_no_pandas():
    loaded = subprocess.run([sys.executable, "-c",
                             "import sys, camview; print('pandas' in sys.modules)"],
                            capture_output=True, text=True, check=True)
    assert loaded.stdout.strip() == "False"


def test_attributes_another_program_added_are_read_typed_as_h5py_reads_them(made, tmp_path):
    path = tmp_path / "annotated.h5"
    shutil.copy(made["timed"], path)
    with h5py.File(path, "r+") as f:
        f.attrs["operator"] = "A. N. Other, shift 2"
        f.attrs["gain"] = np.int8(-3)
        f.attrs["serial"] = np.uint64(2**63 + 5)
        f.attrs["half"] = np.float16(0.5)
        f.attrs["calibration"] = np.array([1.0, 2.5e-3, -7.0])
        f.attrs["channels"] = np.arange(6, dtype=np.uint16).reshape(2, 3)
        f.attrs["labels"] = ["north", "south"]
        f.attrs["fixed"] = np.bytes_(b"fixed text")
    with h5py.File(path, "r") as f:
        expected = dict(f.attrs)
    with camview.Run(path) as run:
        attrs = run.attrs
    assert list(attrs) == sorted(expected)
    for name, value in expected.items():
        got = attrs[name]
        if isinstance(value, np.ndarray):
            assert isinstance(got, np.ndarray) and got.dtype == value.dtype, name
            assert got.shape == value.shape and (got == value).all(), name
        elif isinstance(value, (str, bytes)):
            assert got == (value.decode() if isinstance(value, bytes) else value), name
        elif isinstance(value, np.integer):
            assert isinstance(got, int) and got == value, name
        else:
            assert np.dtype(type(got)) == value.dtype and got == value, name
