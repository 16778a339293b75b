"""run.codes is indexed as numpy indexes the run's (N, 4096) array: the same values for the
keys numpy takes, and numpy's own error for those it refuses."""

import h5py
import numpy as np
import pytest

import camview

N = 300  # the long run's records


def mask(seed):
    return np.random.default_rng(seed).random(N) < 0.1


KEYS = [
    0, -1, N - 1, -N, np.int64(7), np.array(5),
    slice(None), slice(250, None), slice(None, None, -7), slice(-3, -N, -2), slice(9, 2),
    slice(N + 5, None), [5], [0, -1, 5, 5], [], np.array([[1, 2], [3, 299]]), mask(1),
    [True] * 2 + [False] * (N - 2),
    (123, 2000), (slice(None), slice(None, 10)), (Ellipsis, 7), (7, Ellipsis), Ellipsis,
    ([1, 2], [3, 4]), ([1, 2], slice(5, 9)), (slice(2, 9), [0, 4095]), (-1, -1),
    (mask(2), slice(100, 90, -3)), (slice(None), np.arange(4096) % 3 == 0),
    np.random.default_rng(3).random((N, 4096)) < 0.001,
]

REFUSED = [
    N, -N - 1, [N], [5, -N - 1], (5, 4096), (slice(None), -4097), mask(4)[:-1],
    (0, 0, 0), 1.5, "a", ([1, 2], [1, 2, 3]), (Ellipsis, 1, Ellipsis), np.zeros((2, 3), bool),
]


@pytest.fixture(scope="module")
def both(long_run):
    with h5py.File(long_run, "r") as f:
        expected = f["codes"][:]
    with camview.Run(long_run) as run:
        assert expected.shape == (N, 4096)
        yield run, expected


def test_keys_give_what_numpy_gives(both):
    run, expected = both
    for key in KEYS:
        got, want = run.codes[key], expected[key]
        assert got.dtype == np.uint16 and got.shape == want.shape, key
        assert np.array_equal(got, want), key


def test_keys_numpy_refuses_raise_its_error(both):
    run, expected = both
    for key in REFUSED:
        with pytest.raises(Exception) as numpy_says:
            expected[key]
        with pytest.raises(type(numpy_says.value)) as camview_says:
            run.codes[key]
        assert str(camview_says.value) == str(numpy_says.value), key


def test_the_codes_as_an_array_and_records_as_slices(both, long_run):
    run, expected = both
    assert np.array_equal(np.asarray(run.codes), expected)
    whole = camview.bars_table(long_run)
    for records, first, stop in [(slice(250, None), 250, N), (range(3, 260), 3, 260),
                                 (slice(-5, None), N - 5, N), (slice(10, 10), 10, 10),
                                 (slice(None, N + 9), 0, N)]:
        table = camview.bars_table(long_run, records=records)
        picked = whole[(whole.record > first) & (whole.record <= stop)].reset_index(drop=True)
        assert table.equals(picked), records
    with pytest.raises(ValueError, match="in a row"):
        camview.bars_table(long_run, records=slice(0, 10, 2))
