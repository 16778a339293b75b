"""What the module's tests share: the render tool, and runs, record files and tables that
it made, once for the session."""

import os
import subprocess
import sys

import pandas as pd
import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
# The standard-library PNG reader of the SVG tests.
sys.path.insert(0, os.path.join(HERE, "..", "svg"))


def render(*args, check=True, cwd=None):
    """Runs camview-render; its completed process (text output)."""
    done = subprocess.run([os.environ["CAMVIEW_RENDER"], *map(str, args)], capture_output=True,
                          text=True, cwd=cwd)
    if check and done.returncode != 0:
        raise AssertionError(f"camview-render {args} ended {done.returncode}: {done.stderr}")
    return done


def refusal(*args):
    """The command's message for a refusal, without its name: what the module's exception says."""
    done = render(*args, check=False)
    assert done.returncode != 0, args
    said = [line for line in done.stderr.splitlines() if line.startswith("camview-render: ")]
    assert said, done.stderr
    return said[0][len("camview-render: "):]


def read_bars_csv(path):
    # As the README reads it.
    return pd.read_csv(path, comment="#", float_precision="round_trip", parse_dates=["read_at"])


def as_csv_gives(table):
    """A module's table with its times to the millisecond, as the CSV writes them."""
    return table.assign(read_at=table["read_at"].dt.floor("ms"))


@pytest.fixture(scope="session")
def made(tmp_path_factory):
    """Runs of the simulated bench, with and without a sample interval, one of more than a
    block of times, and a folder of record files."""
    root = tmp_path_factory.mktemp("made")
    timed, untimed, folder = root / "timed.h5", root / "untimed.h5", root / "records"
    folder.mkdir()
    render("--run", timed, "--keys", "c", "--records", 12, "--sample-interval", "250ns",
           "--sim-signal", "drift", "--sim-seed", 7)
    render("--run", untimed, "--keys", "c", "--records", 5, "--sim-signal", "chirp")
    render("--keys", "c", "--records", 6, "--keep-records", folder, "--sim-signal", "moving-burst",
           cwd=root)
    # More records than a block of 1,024 times.
    blocks = root / "blocks.h5"
    render("--run", blocks, "--keys", "c", "--records", 1030, "--sample-interval", "1us",
           "--sim-signal", "chirp")
    return {"root": root, "timed": timed, "untimed": untimed, "folder": folder, "blocks": blocks}


@pytest.fixture(scope="session")
def long_run(tmp_path_factory):
    """A run of more records than the tables take in one batch (256)."""
    path = tmp_path_factory.mktemp("long") / "long.h5"
    render("--run", path, "--keys", "c", "--records", 300, "--sample-interval", "1us",
           "--sim-seed", 3)
    return path


def pytest_sessionfinish(session, exitstatus):
    """In CI (CI=true) a test that skipped fails the session: everything the tests need is
    installed there, so a skip is a test that never ran."""
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if os.environ.get("CI") == "true" and reporter is not None and reporter.stats.get("skipped"):
        reporter.write_line("skipped in CI, where nothing may skip", red=True)
        session.exitstatus = pytest.ExitCode.TESTS_FAILED
