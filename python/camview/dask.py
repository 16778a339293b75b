"""The bars tables of many runs as one Dask DataFrame, computed wherever Dask runs.

    from dask.distributed import Client
    import camview.dask
    client = Client("tcp://scheduler:8786")       # or Client(LocalCluster(...)), or none
    table = camview.dask.bars_table(paths, records_per_partition=10_000)
    means = table.groupby(["run", "row", "harmonic"]).amplitude.mean().compute()

Each partition is a range of one run's records, tabled by :func:`camview.bars_table` on the
worker that takes it: the runs must be where every worker reads them (a shared file system),
and camview installed on every worker. Nothing here depends on the scheduler: the same
call runs on a LocalCluster, on a cluster's scheduler, or on Dask's threads without one.
"""

import os

import dask
import dask.dataframe as dd
import numpy as np
import pandas as pd

import camview

__all__ = ["bars_table"]

_WITH_SECONDS = ["time_s", "frequency_hz"]


def _empty(runs, with_seconds):
    """The table's columns and types, with no rows: what each partition gives."""
    columns = {
        "run": pd.Categorical([], categories=runs),
        "record": np.empty(0, np.int64),
        "read_at": pd.DatetimeIndex([], tz="UTC"),
        "row": np.empty(0, np.int64),
        "harmonic": np.empty(0, np.int64),
        "first_sample": np.empty(0, np.int64),
        "last_sample": np.empty(0, np.int64),
        "amplitude": np.empty(0, np.float64),
    }
    if with_seconds:
        columns.update({name: np.empty(0, np.float64) for name in _WITH_SECONDS})
    return pd.DataFrame(columns)


def _facts(run):
    """What the plan needs of a run, found where Dask runs it: its records, and whether its
    sample interval is known."""
    with camview.Run(run) as opened:
        return len(opened), "sample_interval_s" in opened.attrs


def _partition(run, first, last, runs, with_seconds, jobs):
    """Records first to last (from 1) of one run, as camview.bars_table gives them, with the
    run's name before them; empty seconds columns for a run whose interval is not known."""
    table = camview.bars_table(run, records=(first, last), jobs=jobs)
    table.insert(0, "run", pd.Categorical([run] * len(table), categories=runs))
    if with_seconds:
        for name in _WITH_SECONDS:
            if name not in table:
                table[name] = np.nan
    return table


def bars_table(paths, records_per_partition=10_000, jobs=1):
    """The bars tables of many runs as a ``dask.dataframe.DataFrame``.

    ``paths`` are run files. Each run is split into partitions of ``records_per_partition``
    records, in the run's order; each partition holds the rows of ``camview.bars_table`` for
    its records (bit for bit those of ``camview-render RUN --bars-csv``), after a categorical
    column ``run`` that names the run as given. ``time_s`` and ``frequency_hz`` are there when
    any run's sample interval is known (NaN in the rows of a run where it is not). A run that
    is being written is read up to the length it has when this is called. ``jobs`` is the
    threads of each partition: 1 lets Dask's own workers and threads share the cores.

    The runs are opened where Dask computes, side by side, to count their records; this
    process holds only the plan. A file that cannot be read or is no run raises OSError or
    ValueError at once, before anything is tabled.
    """
    runs = [os.fsdecode(path) for path in paths]
    if records_per_partition < 1:
        raise ValueError(f"records_per_partition is 1 or more, not {records_per_partition}")
    facts = dask.compute(*[dask.delayed(_facts, pure=True)(run) for run in runs])
    with_seconds = any(known for _, known in facts)
    # One copy of the runs' names for every partition to share, not one in each task.
    names = dask.delayed(runs, pure=True, traverse=False)
    parts = []
    for run, (length, _) in zip(runs, facts):
        for first in range(1, length + 1, records_per_partition):
            last = min(length, first + records_per_partition - 1)
            parts.append(dask.delayed(_partition, pure=True)(run, first, last, names,
                                                            with_seconds, jobs))
    meta = _empty(runs, with_seconds)
    if not parts:
        return dd.from_pandas(meta, npartitions=1)
    return dd.from_delayed(parts, meta=meta, verify_meta=False)
