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

__all__ = ["Run", "bars", "bars_columns", "bars_table", "picture", "N_MAX"]

#: The version of camview this module is part of.
__version__ = _camview.__version__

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


def _integer(key):
    """The key as an integer index (int, numpy integer, 0-d integer array), else None."""
    if isinstance(key, (bool, np.bool_)):
        return None
    try:
        return operator.index(key)
    except TypeError:
        return None


def _record_and_sample_keys(key, records):
    """A key of run.codes as numpy reads one of a 2-D array: the records' key and the
    samples' key."""
    key = key if isinstance(key, tuple) else (key,)
    if any(k is None or isinstance(k, (bool, np.bool_)) for k in key):
        raise IndexError("run.codes takes no new axes (None) and no single True or False: "
                         "index the array it gives")
    ellipses = [i for i, k in enumerate(key) if k is Ellipsis]
    if len(ellipses) > 1:
        raise IndexError("an index can only have a single ellipsis ('...')")
    if ellipses:
        at = ellipses[0]
        key = key[:at] + (slice(None),) * max(0, 3 - len(key)) + key[at + 1:]
    if len(key) == 1 and isinstance(key[0], np.ndarray) and key[0].dtype == bool \
            and key[0].ndim == 2:
        # A mask of every code: the places of the codes it picks.
        mask = key[0]
        for axis, (size, given) in enumerate(zip((records, N_MAX), mask.shape)):
            if size != given:
                raise IndexError(f"boolean index did not match indexed array along dimension "
                                 f"{axis}; dimension is {size} but corresponding boolean "
                                 f"dimension is {given}")
        key = mask.nonzero()
    if len(key) > 2:
        raise IndexError(f"too many indices for array: array is 2-dimensional, but {len(key)} "
                         f"were indexed")
    return (key + (slice(None), slice(None)))[:2]


class _Codes:
    """A run's codes, read from the file only as they are asked for, as an (N, 4096) uint16
    array that numpy indexes: ``run.codes[k]`` is one record, ``run.codes[a:b]``,
    ``run.codes[[i, j]]`` and ``run.codes[mask]`` are rows of them, ``run.codes[k, s]`` and
    ``run.codes[:, :10]`` samples of them; numpy's IndexError for what lies outside."""

    ndim = 2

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

    def _read(self, places):
        return self._run._run.read_codes(np.asarray(places, dtype=np.int64))

    def __getitem__(self, key):
        n = len(self._run)
        records, samples = _record_and_sample_keys(key, n)
        if isinstance(records, slice):
            return self._read(np.arange(*records.indices(n)))[:, samples]
        k = _integer(records)
        if k is not None:
            if not -n <= k < n:
                raise IndexError(f"index {k} is out of bounds for axis 0 with size {n}")
            return self._read([k % n])[0, samples]
        # Lists, arrays and masks: numpy picks the records (and refuses what it would), each
        # is read once, and the samples are picked as numpy picks them beside the records.
        places = np.arange(n)[records]
        unique, inverse = np.unique(places.ravel(), return_inverse=True)
        return self._read(unique)[inverse.reshape(places.shape), samples]

    def __array__(self, dtype=None, copy=None):
        codes = self[:]
        return codes if dtype is None else codes.astype(dtype)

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
        """Every attribute of the run, by name, typed as h5py types it: the run's own
        (format, format_version, program_version, started_at, source, crate, recorder_station,
        trigger_station, samples, volts_per_code as float32, code_offset, and
        sample_interval_s, note, sim_signal, sim_seed where it has them) and any another
        program added. A text is str, a whole number int, a 32-bit float numpy's float32; an
        array a numpy array of the stored type; None for an empty attribute or a kind not read
        here (compound, reference, opaque)."""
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


def _record_range(records, sources):
    """records= as the command's --record takes it: "A:B" from 1, both ends in; a slice or
    a range picks them as run.codes does, from 0 and the end left out. None for a slice
    that picks none."""
    if records is None or isinstance(records, str):
        return records
    if isinstance(records, (slice, range)):
        if records.step not in (None, 1):
            raise ValueError(f"records= picks records in a row, not every {records.step}th")
        if len(sources) != 1:
            raise ValueError("records= picks records of one run, and several sources are given")
        with Run(sources[0]) as run:
            first, stop, _ = slice(records.start, records.stop).indices(len(run))
        return f"{first + 1}:{stop}" if first < stop else None
    if isinstance(records, tuple):
        first, last = records
        return f"{'' if first is None else operator.index(first)}:" \
               f"{'' if last is None else operator.index(last)}"
    return str(operator.index(records))


def _table(source, records, jobs, skip_bad):
    """The columns, the messages of the records left out, and what the table's head says."""
    sources = _sources(source)
    picked = _record_range(records, sources)
    if picked is None and records is not None:
        # None of the run's records: its columns with no rows, as numpy slices nothing.
        columns, _, facts = _camview.bars_columns(sources, "1:1", jobs, skip_bad)
        return {name: column[:0] for name, column in columns.items()}, [], facts
    return _camview.bars_columns(sources, picked, jobs, skip_bad)


def bars_columns(source, records=None, jobs=None, skip_bad=False):
    """The columns of :func:`bars_table` as numpy arrays (read_at as int64 ns), with no
    pandas: a dict of arrays, and the messages of the records left out."""
    columns, skipped, _ = _table(source, records, jobs, skip_bad)
    return columns, skipped


def _frame(columns, facts):
    import pandas as pd

    columns = dict(columns)
    read_at = columns["read_at"].view("datetime64[ns]")
    columns["read_at"] = pd.DatetimeIndex(read_at).tz_localize("UTC")
    frame = pd.DataFrame(columns, copy=False)
    frame.attrs.update(facts)
    return frame


def bars_table(source, records=None, jobs=None, skip_bad=False):
    """The bars table of a run, a record file, a folder of them, or a list of these, as a
    pandas DataFrame: the columns and values of ``camview-render SOURCE --bars-csv``.

    Columns ``record, read_at, row, harmonic, first_sample, last_sample, amplitude``, and
    ``time_s, frequency_hz`` when the first record's sample interval is known, and ``file``
    (each record file's name) when the records are files: one row per
    record and bar, the records in the order they were read. The values equal those that
    ``pandas.read_csv(csv, comment="#", float_precision="round_trip",
    parse_dates=["read_at"])`` gives for the command's CSV, but for read_at: UTC to the
    nanosecond, as ``Run.read_at`` gives it (the CSV writes the millisecond). The frame's
    ``attrs`` say what the CSV's head says: ``source``, and the first record's
    ``sample_interval_s`` and ``note`` where it has them.

    ``records`` picks records of a run, counted from 1 as ``--record`` counts: ``"A:B"``,
    ``"A:"``, ``":B"``, ``K``, or ``(A, B)`` with None for an open end; or as ``run.codes``
    picks them, a ``slice`` or ``range`` from 0 with its end left out (negative from the end). ``jobs`` threads
    (default: the CPUs this process may use, at most 8, as the command takes) with the GIL
    released. A record that cannot be read raises ValueError (OSError for a record file that cannot be opened); with
    ``skip_bad=True`` it is left out, with a warning naming it.
    """
    columns, skipped, facts = _table(source, records, jobs, skip_bad)
    if skipped:
        import warnings

        for why in skipped:
            warnings.warn(f"{why}; left out", stacklevel=2)
    return _frame(columns, facts)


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
