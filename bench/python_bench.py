#!/usr/bin/env python3
"""camview from Python, timed beside what it stands for and beside a numpy+h5py peer.

Usage: python_bench.py BUILD_DIR [WORKDIR]   (Debian's python3; BUILD_DIR has the module in
python/, camview-render and bench/make_run)

- camview.bars_table on one run of 20,000 records against camview-render --bars-h5 on the
  same run, with the same threads on the same CPUs (1 and 8), the faster of three each;
- camview.dask.bars_table over 20 runs of 20,000 records (links to one run file, so the page
  cache serves every run alike) on a LocalCluster of 4 single-threaded worker processes
  against one such worker, and against the peer doing the same work on the same 4 workers:
  h5py reads each partition's codes, numpy forms the amplitudes the vectorised way
  (bench/numpy_amplitudes.py, its angle tables made once a partition) and pandas the same
  table; both reduce the table to each row's largest amplitude on the workers;
- the time `import camview` takes beyond `import numpy`, the median of 15 interpreters.
Prints one "name value" line per figure, then each figure beside its goal.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RECORDS = 20_000
RUNS = 20
PARTITION = 2_500
TRIES = 3


def figure(name, value):
    print(f"{name} {value:.6g}", flush=True)
    return value


def fastest(work, tries=TRIES):
    best = float("inf")
    for _ in range(tries):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def make_run(build, path):
    if not os.path.exists(path):
        subprocess.run([os.path.join(build, "bench", "make_run"), path, str(RECORDS)], check=True)


def one_run(build, run, cpus):
    """bars_table against --bars-h5 at 1 and 8 threads, on the same CPUs."""
    import camview

    render = os.path.join(build, "headless", "camview-render")
    out = {}
    for jobs in (1, 8):
        use = cpus[-jobs:]
        os.sched_setaffinity(0, use)
        taskset = ["taskset", "-c", ",".join(map(str, use))]
        with tempfile.TemporaryDirectory() as scratch:
            h5 = os.path.join(scratch, "bars.h5")
            command = [*taskset, render, run, "--bars-h5", h5, "-j", str(jobs)]
            out[f"bars_h5_j{jobs}_seconds"] = figure(
                f"bars_h5_j{jobs}_seconds",
                fastest(lambda: subprocess.run(command, check=True)))
        out[f"bars_table_j{jobs}_seconds"] = figure(
            f"bars_table_j{jobs}_seconds",
            fastest(lambda: camview.bars_table(run, jobs=jobs)))
    os.sched_setaffinity(0, cpus)
    return out


def peer_partition(run, first, last):
    """The peer's partition: the same table, read by h5py and computed by numpy."""
    import h5py
    import numpy as np
    import pandas as pd
    from numpy_amplitudes import angle_tables, block_amplitudes

    tables = angle_tables()
    with h5py.File(run, "r", swmr=True) as f:
        codes = f["codes"][first - 1:last]
        read_at = f["read_at"][first - 1:last]
        interval = float(f.attrs.get("sample_interval_s", 0))
    amplitude = np.concatenate([block_amplitudes(codes[at:at + 64], tables)
                                for at in range(0, len(codes), 64)])
    n = len(codes)
    # The bars' layout: harmonic 0 over the record, then 1, 2, ... 32 over windows of a period.
    harmonic = np.repeat([0, 1, 2, 4, 8, 16, 32], [1, 1, 2, 4, 8, 16, 32])
    row = np.repeat(np.arange(7), [1, 1, 2, 4, 8, 16, 32])
    windows = np.maximum(harmonic, 1)
    first_sample = np.concatenate([np.arange(w) * (4096 // w) for w in [1, 1, 2, 4, 8, 16, 32]])
    last_sample = first_sample + 4096 // windows - 1
    table = pd.DataFrame({
        "run": pd.Categorical([run] * (64 * n)),
        "record": np.repeat(np.arange(first, last + 1), 64),
        "read_at": pd.DatetimeIndex(np.repeat(read_at // 1_000_000 * 1_000_000, 64)
                                    .view("datetime64[ns]")).tz_localize("UTC"),
        "row": np.tile(row, n), "harmonic": np.tile(harmonic, n),
        "first_sample": np.tile(first_sample, n), "last_sample": np.tile(last_sample, n),
        "amplitude": amplitude.reshape(-1),
        "time_s": np.tile(first_sample * interval, n),
        "frequency_hz": np.tile(harmonic / (4096 * interval), n),
    })
    return table


def peer_table(runs, meta):
    import dask
    import dask.dataframe as dd

    parts = [dask.delayed(peer_partition, pure=True)(run, first, min(RECORDS, first + PARTITION - 1))
             for run in runs for first in range(1, RECORDS + 1, PARTITION)]
    return dd.from_delayed(parts, meta=meta, verify_meta=False)


def cluster_figures(runs):
    import camview.dask
    from dask.distributed import Client, LocalCluster

    def reduce(table):
        result = table.groupby("row").amplitude.max().compute()
        # The scheduler lets go of the tasks' results a moment after: until it has, the next
        # computation of the same graph would take them rather than compute them again.
        while client.run_on_scheduler(lambda dask_scheduler: len(dask_scheduler.tasks)):
            time.sleep(0.01)
        return result

    out = {}
    for workers in (1, 4):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          dashboard_address=None, host="127.0.0.1") as cluster, \
                Client(cluster) as client:
            mine = camview.dask.bars_table(runs, records_per_partition=PARTITION)
            ours = reduce(mine)  # the workers import camview once, before the timing
            out[f"dask_{workers}_workers_seconds"] = figure(
                f"dask_{workers}_workers_seconds", fastest(lambda: reduce(mine), 2))
            if workers == 4:
                theirs = peer_table(runs, mine._meta)
                peer = reduce(theirs)
                out["dask_peer_4_workers_seconds"] = figure(
                    "dask_peer_4_workers_seconds", fastest(lambda: reduce(theirs), 1))
                figure("dask_peer_vs_camview_max_difference", float(abs(peer - ours).max()))
    return out


def import_figures(build):
    env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))

    def median(code):
        times = []
        for _ in range(15):
            start = time.perf_counter()
            subprocess.run([sys.executable, "-c", code], check=True, env=env)
            times.append(time.perf_counter() - start)
        return statistics.median(times)

    numpy = median("import numpy")
    both = median("import numpy, camview")
    return {"import_beyond_numpy_ms": figure("import_beyond_numpy_ms", (both - numpy) * 1000)}


def main():
    build = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "python-bench"))
    os.makedirs(work, exist_ok=True)
    # The workers and the peer find the module and the peer's amplitudes as this process does.
    os.environ["PYTHONPATH"] = os.pathsep.join([os.path.join(build, "python"), HERE])
    sys.path[:0] = [os.path.join(build, "python"), HERE]
    run = os.path.join(work, f"run-{RECORDS}.h5")
    make_run(build, run)
    runs = []
    for i in range(RUNS):
        link = os.path.join(work, f"campaign-{i:02}.h5")
        if not os.path.exists(link):
            os.link(run, link)
        runs.append(link)
    cpus = sorted(os.sched_getaffinity(0))
    figures = {}
    figures.update(import_figures(build))
    figures.update(one_run(build, run, cpus))
    figures.update(cluster_figures(runs))

    print()
    for jobs in (1, 8):
        ratio = figures[f"bars_table_j{jobs}_seconds"] / figures[f"bars_h5_j{jobs}_seconds"]
        print(f"bars_table, one run of {RECORDS} records, {jobs} thread(s): {ratio:.2f} x --bars-h5"
              f" (goal <= 1.2): {'met' if ratio <= 1.2 else 'MISSED'}")
    ratio = figures["dask_4_workers_seconds"] / figures["dask_1_workers_seconds"]
    print(f"Dask, {RUNS} runs of {RECORDS} records, 4 workers: {ratio:.2f} of 1 worker's time"
          f" (goal <= 0.3): {'met' if ratio <= 0.3 else 'MISSED'}")
    ratio = figures["dask_peer_4_workers_seconds"] / figures["dask_4_workers_seconds"]
    print(f"Dask, 4 workers, per core: {ratio:.2f} x as fast as numpy+h5py (goal >= 2):"
          f" {'met' if ratio >= 2 else 'MISSED'}")
    ms = figures["import_beyond_numpy_ms"]
    print(f"import camview beyond numpy: {ms:.1f} ms (goal <= 100): {'met' if ms <= 100 else 'MISSED'}")


if __name__ == "__main__":
    main()
