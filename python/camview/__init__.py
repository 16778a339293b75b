"""camview from Python: run files, the chart's bars and their tables, and the picture.

The numbers are the program's own, computed by the same libraries as camview and
camview-render: the bars are bit for bit those of the chart, of ``--bars-csv`` and of
``--bars-h5``, and a picture is pixel for pixel what ``camview-render --png`` writes.

    import camview
    with camview.Run("run.h5") as run:
        codes = run.codes[2]              # record 3: 4096 uint16 codes, read alone
        amplitudes = camview.bars(codes)  # its 64 bars, in volts
    table = camview.bars_table("run.h5")  # the run's bars as a pandas DataFrame

Files that cannot be read raise OSError (FileNotFoundError, PermissionError ...), files or
values that are refused raise ValueError, each with the command line's message.
``camview.dask`` spreads the tables of many runs over a Dask cluster.
"""

import operator
import os

import numpy as np

from . import _camview

__all__ = ["Run", "bars", "bars_table", "picture", "N_MAX"]

#: Samples in a record.
N_MAX = _camview.N_MAX


def _codes(codes, what):
    """Codes as a C-ordered uint16 array; other whole numbers only when all are 0 to 65535."""
    array = np.asarray(codes)
    if array.dtype != np.uint16:
        if array.dtype.kind not in "iu":
            raise ValueError(f"{what} are whole numbers 0 to 65535, not {array.dtype}")
        if array.size and (array.min() < 0 or array.max() > 65535):
            raise ValueError(f"{what} are whole numbers 0 to 65535")
        array = array.astype(np.uint16)
    return np.ascontiguousarray(array)


class _Codes:
    """A run's codes, read from the file only as they are asked for: ``run.codes[k]`` is one
    record (4096 uint16), ``run.codes[a:b]`` and ``run.codes[[i, j]]`` are rows of them."""

    def __init__(self, run):
        self._run = run

    def __len__(self):
        return len(self._run)

    @property
    def shape(self):
        return (len(self._run), N_MAX)

    @property
    def dtype(self):
        return np.dtype(np.uint16)

    def __getitem__(self, key):
        n = len(self._run)
        if isinstance(key, slice):
            return self._run._run.read_codes(list(range(*key.indices(n))))
        if isinstance(key, (list, tuple, np.ndarray)):
            places = [operator.index(k) for k in np.asarray(key).ravel()]
            return self._run._run.read_codes([k + n if k < 0 else k for k in places])
        k = operator.index(key)
        if k < 0:
            k += n
        if not 0 <= k < n:
            raise IndexError(f"record index {key} is outside a run of {n} records")
        return self._run._run.read_codes([k])[0]

    def __iter__(self):
        for k in range(len(self)):
            yield self[k]


class Run:
    """A run file opened to read, as camview and camview-render read it.

    ``Run(path)`` opens it (a context manager; ``close()`` closes it). ``len(run)`` is its
    records; ``run.codes[k]`` and slices of it are numpy uint16 arrays, read only as asked;
    ``run.read_at`` the records' times as ``datetime64[ns]`` (UTC); ``run.attrs`` every
    attribute of the run, typed as the file holds it; ``run.volts(k)`` record k in volts
    (float32, as the program shows it). A run that another program is writing shows the
    records added since after ``run.refresh()``.

    Records are counted from 0 here, as numpy counts; the command line's ``--record`` and the
    tables' ``record`` column count from 1.
    """

    def __init__(self, path):
        # As bytes, so that a name os.listdir gives with its undecodable bytes escaped
        # opens the file it names.
        self._path = os.fspath(path)
        self._run = _camview._Run(os.fsencode(self._path))
        self.codes = _Codes(self)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __len__(self):
        return len(self._run)

    def __repr__(self):
        if "_run" not in self.__dict__:
            return "<camview.Run: not opened>"
        state = "closed" if self.closed else f"{len(self)} records"
        return f"<camview.Run {self.path!r}: {state}>"

    @property
    def path(self):
        """The run file's path, as given."""
        return self._path

    @property
    def closed(self):
        return self._run.closed

    def close(self):
        """Closes the file; the arrays already read stay."""
        self._run.close()

    def refresh(self):
        """Takes in the records another program has added since; returns the new length."""
        return self._run.refresh()

    @property
    def read_at(self):
        """When each record was read: ``datetime64[ns]``, UTC."""
        return self._run.read_at().view("datetime64[ns]")

    @property
    def attrs(self):
        """The run's attributes: format, format_version, program_version, started_at, source,
        crate, recorder_station, trigger_station, samples, volts_per_code (float32),
        code_offset, and sample_interval_s (seconds) when it was given."""
        return self._run.attrs()

    def volts(self, k):
        """Record k (from 0) in volts, float32, as the program shows and tables it."""
        return _camview.volts(self.codes[k])


def bars(codes, jobs=None):
    """The amplitudes in volts of the chart's 64 bars, for one record or many.

    ``codes`` is one record (4096 codes) or an (N, 4096) array of them, uint16 or other
    whole numbers 0 to 65535. Returns (64,) or (N, 64) float64: the bars in drawing order
    (the full-record bar, then rows 1 to 6 of windows), bit for bit the chart's amplitudes
    and the tables'. Many records are computed on ``jobs`` threads (default: every CPU
    this process may use), with the GIL released.
    """
    array = _codes(codes, "codes")
    if array.ndim == 1:
        return _camview.bars(array.reshape(1, -1), jobs)[0]
    return _camview.bars(array, jobs)


def _sources(source):
    # As bytes: a name with bytes os.listdir could not decode reaches the file it names.
    if isinstance(source, Run):
        return [os.fsencode(source.path)]
    if isinstance(source, (str, bytes, os.PathLike)):
        return [os.fsencode(source)]
    return [os.fsencode(s.path if isinstance(s, Run) else s) for s in source]


def _record_range(records):
    if records is None or isinstance(records, str):
        return records
    if isinstance(records, tuple):
        first, last = records
        return f"{'' if first is None else operator.index(first)}:" \
               f"{'' if last is None else operator.index(last)}"
    return str(operator.index(records))


def bars_columns(source, records=None, jobs=None, skip_bad=False):
    """The columns of :func:`bars_table` as numpy arrays (read_at as int64 ns), with no
    pandas: a dict of arrays, and the messages of the records left out."""
    return _camview.bars_columns(_sources(source), _record_range(records), jobs, skip_bad)


def _frame(columns):
    import pandas as pd

    columns = dict(columns)
    read_at = columns["read_at"].view("datetime64[ns]")
    columns["read_at"] = pd.DatetimeIndex(read_at).tz_localize("UTC")
    return pd.DataFrame(columns, copy=False)


def bars_table(source, records=None, jobs=None, skip_bad=False):
    """The bars table of a run, a record file, a folder of them, or a list of these, as a
    pandas DataFrame: the columns and values of ``camview-render SOURCE --bars-csv``.

    Columns ``record, read_at, row, harmonic, first_sample, last_sample, amplitude``, and
    ``time_s, frequency_hz`` when the first record's sample interval is known, and ``file``
    (each record file's name) when the records are files: one row per
    record and bar, the records in the order they were read. The values equal those that
    ``pandas.read_csv(csv, comment="#", float_precision="round_trip",
    parse_dates=["read_at"])`` gives for the command's CSV: read_at is UTC to the
    millisecond, as the CSV writes it.

    ``records`` picks records of a run, counted from 1 as ``--record`` counts: ``"A:B"``,
    ``"A:"``, ``":B"``, ``K``, or ``(A, B)`` with None for an open end. ``jobs`` threads
    (default: the CPUs this process may use, at most 8, as the command takes) with the GIL
    released. A record that cannot be read raises ValueError (OSError for a record file that cannot be opened); with
    ``skip_bad=True`` it is left out, with a warning naming it.
    """
    columns, skipped = bars_columns(source, records, jobs, skip_bad)
    if skipped:
        import warnings

        for why in skipped:
            warnings.warn(f"{why}; left out", stacklevel=2)
    return _frame(columns)


def picture(codes, keys=""):
    """The 640 x 480 picture of one record, after a key script, as a (480, 640, 3) uint8 RGB
    array: the pixels ``camview-render RECORD --keys KEYS --png`` writes for a record file
    of these codes. ``keys`` is a key script as ``--keys`` takes it (``"x<left><left>p"``,
    ``"<up>"``); a script it refuses raises ValueError. The program runs once for each call,
    one call at a time.

    ``matplotlib.pyplot.imshow(camview.picture(run.codes[0]))`` shows it in a notebook.
    """
    array = _codes(codes, "codes")
    return _camview.picture(array.reshape(-1), keys)
