"""camview.dask over 20 runs on a LocalCluster of 4 worker processes gives the command's
tables, also when a worker is killed in the middle of the computation."""

import os
import signal

import pandas as pd
import pytest
from dask.distributed import Client, LocalCluster, wait

import camview.dask
from conftest import as_csv_gives, read_bars_csv, render

RUNS = 20


@pytest.fixture(scope="module")
def campaign(tmp_path_factory):
    """20 runs of a few records, some with a sample interval, and each run's command table."""
    root = tmp_path_factory.mktemp("campaign")
    runs, tables = [], []
    for i in range(RUNS):
        path = root / f"run-{i:02}.h5"
        interval = ["--sample-interval", "1us"] if i % 3 else []
        render("--run", path, "--keys", "c", "--records", 3 + i % 4, "--sim-signal", "drift",
               "--sim-seed", i, *interval)
        render(path, "--bars-csv", root / f"run-{i:02}.csv")
        runs.append(str(path))
        tables.append(read_bars_csv(root / f"run-{i:02}.csv"))
    return runs, tables


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=4, threads_per_worker=1, processes=True, dashboard_address=None,
                      host="127.0.0.1") as cluster, Client(cluster) as client:
        yield client


def expected_rows(runs, tables):
    """The command's tables one after another, as the Dask table lays them out."""
    parts = []
    for run, table in zip(runs, tables):
        table = table.copy()
        for name in ["time_s", "frequency_hz"]:
            if name not in table:
                table[name] = float("nan")
        table.insert(0, "run", pd.Categorical([run] * len(table), categories=runs))
        parts.append(table)
    return pd.concat(parts, ignore_index=True)


def test_the_dask_table_is_the_command_tables(campaign, client):
    runs, tables = campaign
    table = camview.dask.bars_table(runs, records_per_partition=2)
    assert table.npartitions == sum(-(-len(t) // 128) for t in tables)
    got = table.compute().reset_index(drop=True)
    pd.testing.assert_frame_equal(as_csv_gives(got), expected_rows(runs, tables), check_exact=True)


def test_a_worker_killed_mid_computation_changes_nothing(campaign, client):
    runs, tables = campaign
    parts = client.compute(camview.dask.bars_table(runs, records_per_partition=1).to_delayed())
    # Once some partitions are done, the worker that holds one of them is killed: its results
    # are lost, and the scheduler has them computed again elsewhere.
    wait(parts, return_when="FIRST_COMPLETED")
    holder = next(iter(client.who_has([p for p in parts if p.done()][0]).values()))[0]
    pid = client.run(os.getpid, workers=[holder])[holder]
    os.kill(pid, signal.SIGKILL)
    got = pd.concat(client.gather(parts), ignore_index=True)
    pd.testing.assert_frame_equal(as_csv_gives(got), expected_rows(runs, tables), check_exact=True)
    assert pid not in client.run(os.getpid).values()


def test_the_runs_are_opened_by_the_workers_alone(campaign, client, monkeypatch):
    runs, tables = campaign

    def opened_here(path):
        raise AssertionError(f"{path} was opened where the plan is made")

    monkeypatch.setattr(camview, "Run", opened_here)
    table = camview.dask.bars_table(runs, records_per_partition=3)
    got = table.compute().reset_index(drop=True)
    pd.testing.assert_frame_equal(as_csv_gives(got), expected_rows(runs, tables), check_exact=True)
