"""camview beside h5py in one process: the same run opened by both in either order, and
threads of each that never wait for each other's lock while holding the GIL."""

import os
import subprocess
import sys
import time

import h5py
import numpy as np
import pytest

import camview
from conftest import render

# Threads of camview calls and one of h5py's, for a second and a half; a process that hangs
# is killed at the timeout, and fails the test.
BESIDE = """
import sys, threading, time
import h5py, camview
run, other = sys.argv[1], sys.argv[2]
until = time.monotonic() + 1.5
def loop(step):
    while time.monotonic() < until:
        step()
def codes():
    with camview.Run(run) as r:
        r.codes[0]
def unclosed():
    camview.Run(run).codes[1]  # closed when Python deletes it
def table():
    camview.bars_columns(run, records="1:3", jobs=2)
def times():
    with camview.Run(run) as r:
        r.read_at, r.attrs, r.refresh()
def attrs():
    with h5py.File(other, "r") as f:
        dict(f.attrs)
threads = [threading.Thread(target=loop, args=(step,))
           for step in (codes, unclosed, table, times, attrs)]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
print("done")
"""


def test_threads_of_camview_and_h5py_go_on_side_by_side(made):
    try:
        done = subprocess.run([sys.executable, "-c", BESIDE, made["timed"], made["untimed"]],
                              capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        pytest.fail("camview and h5py in two threads hung")
    assert done.returncode == 0 and done.stdout == "done\n", done.stderr


def opened_both_ways(path, **h5py_options):
    """The run's codes as camview reads them and as h5py does, with each opened first."""
    with camview.Run(path) as run, h5py.File(path, "r", **h5py_options) as f:
        yield run.codes[:2], f["codes"][:2]
    with h5py.File(path, "r", **h5py_options) as f, camview.Run(path) as run:
        yield run.codes[:2], f["codes"][:2]


def test_a_finished_run_opens_in_both_orders(made):
    for ours, theirs in opened_both_ways(made["timed"]):
        assert np.array_equal(ours, theirs)


def records_written(path, n):
    """Whether the writer has made the run and added n records to it yet."""
    try:
        with camview.Run(path) as run:
            return len(run) >= n
    except (OSError, ValueError):  # not there yet, or its first metadata not yet written
        return False


def test_a_run_being_written_opens_in_both_orders(tmp_path):
    path = tmp_path / "written.h5"
    writer = subprocess.Popen([os.environ["CAMVIEW_RENDER"], "--run", path, "--keys", "c",
                               "--records", "10000000"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while not records_written(path, 2):
            assert time.monotonic() < deadline, "the writer wrote no two records in a minute"
            time.sleep(0.05)
        for ours, theirs in opened_both_ways(path, swmr=True):
            assert np.array_equal(ours, theirs)
        assert writer.poll() is None, "the run was written to its end"
    finally:
        writer.kill()
        writer.wait()
