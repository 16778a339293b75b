"""Whatever the file or the value, the module raises OSError or ValueError with the command
line's message, and the interpreter goes on."""

import errno
import os
import shutil
import subprocess
import sys
import tempfile

import h5py
import numpy as np
import pytest

import camview
from conftest import refusal


@pytest.fixture(scope="module")
def hostile(made, tmp_path_factory):
    """The files the run-file tests refuse, and a run whose record 4 is damaged."""
    root = tmp_path_factory.mktemp("hostile")
    (root / "text.h5").write_text("# camview record, format 1\n")
    (root / "empty.h5").write_bytes(b"")
    h5py.File(root / "plain.h5", "w").close()
    shutil.copy(made["untimed"], root / "bare.h5")
    with h5py.File(root / "bare.h5", "r+") as f:
        del f["codes"]
    shutil.copy(made["timed"], root / "damaged.h5")
    with h5py.File(root / "damaged.h5", "r") as f:
        chunk = f["codes"].id.get_chunk_info(3)
    with open(root / "damaged.h5", "r+b") as f:
        f.seek(chunk.byte_offset)
        f.write(b"\xff" * chunk.size)
    (root / "bad.rec").write_text("# camview record, format 1\n# read: 2026-12-22T14:39:37.125Z\n"
                                  "# source: simulated bench\n70000\n")
    (root / "no-records").mkdir()
    # A format attribute with a byte that is not UTF-8, as another program may write it.
    shutil.copy(made["untimed"], root / "latin-1.h5")
    with h5py.File(root / "latin-1.h5", "r+") as f:
        f.attrs["format"] = np.bytes_(b"camview r\xfcn")
    # An array of 100,000 values where the run holds one.
    shutil.copy(made["untimed"], root / "array.h5")
    with h5py.File(root / "array.h5", "r+") as f:
        f.attrs["samples"] = np.full(100000, 4096, np.int16)
    return root


def table_cases(made, hostile):
    """(what the module is given, the command's arguments for the same, the exception)."""
    h = hostile
    return [
        (h / "missing.h5", [h / "missing.h5"], FileNotFoundError),
        ([made["folder"], h / "missing.rec"], [made["folder"], h / "missing.rec"],
         FileNotFoundError),
        (h / "text.h5", [h / "text.h5"], ValueError),
        (h / "empty.h5", [h / "empty.h5"], ValueError),
        (h / "plain.h5", [h / "plain.h5"], ValueError),
        (h / "bare.h5", [h / "bare.h5"], ValueError),
        (h / "damaged.h5", [h / "damaged.h5"], ValueError),
        (h / "array.h5", [h / "array.h5"], ValueError),
        (h / "latin-1.h5", [h / "latin-1.h5"], ValueError),
        (h / "bad.rec", [h / "bad.rec"], ValueError),
        (h / "no-records", [h / "no-records"], ValueError),
        ([made["timed"], made["folder"]], [made["timed"], made["folder"]], ValueError),
    ]


def test_tables_refuse_as_the_command_does(made, hostile, tmp_path):
    for source, command, kind in table_cases(made, hostile):
        said = refusal(*command, "--bars-csv", tmp_path / "x.csv", "--bars-h5", tmp_path / "x.h5")
        with pytest.raises(kind) as raised:
            camview.bars_table(source)
        message = raised.value.strerror if isinstance(raised.value, OSError) else str(raised.value)
        assert message == said, source


def test_values_are_refused_in_the_command_words(made, tmp_path):
    out = ["--bars-csv", tmp_path / "x.csv"]
    for kwargs, command in [
        ({"records": "20:30"}, [made["timed"], "--record", "20:30"]),
        ({"records": "0:3"}, [made["timed"], "--record", "0:3"]),
        ({"records": (5, 2)}, [made["timed"], "--record", "5:2"]),
        ({"jobs": 0}, [made["timed"], "--jobs", 0]),
    ]:
        with pytest.raises(ValueError) as raised:
            camview.bars_table(made["timed"], **kwargs)
        assert str(raised.value) == refusal(*command, *out), kwargs
    with pytest.raises(ValueError) as raised:
        camview.bars_table(made["folder"], records="1:2")
    assert str(raised.value) == refusal(made["folder"], "--record", "1:2", *out)
    with pytest.raises(ValueError) as raised:
        camview.picture(np.full(4096, 2048, np.uint16), "x<nope>")
    # The command names its option; the module's argument is keys=.
    assert "--keys: " + str(raised.value) == refusal("--keys", "x<nope>", "--png",
                                                     tmp_path / "x.png")


def test_runs_that_are_refused_or_damaged(made, hostile):
    for name, kind, says in [("missing.h5", FileNotFoundError, "cannot read"),
                             ("text.h5", ValueError, "not an HDF5 file"),
                             ("plain.h5", ValueError, "has no \"format\" attribute"),
                             ("bare.h5", ValueError, "no \"codes\" and \"read_at\" datasets"),
                             ("no-records", ValueError, "not an HDF5 file"),
                             ("array.h5", ValueError, "not one value"),
                             ("latin-1.h5", ValueError, r'its "format" is "camview r\\xfcn"')]:
        with pytest.raises(kind, match=says):
            camview.Run(hostile / name)
    with camview.Run(hostile / "damaged.h5") as run:
        assert np.array_equal(run.codes[2], camview.Run(made["timed"]).codes[2])
        with pytest.raises(ValueError, match="record 4"):
            run.codes[3]


def test_codes_that_are_not_codes(made):
    for codes in [np.zeros(4095, np.uint16), np.zeros((2, 4097), np.uint16),
                  np.full(4096, -1), np.full(4096, 65536), np.zeros(4096, np.float64),
                  ["2048"] * 4096]:
        with pytest.raises(ValueError):
            camview.bars(codes)
        with pytest.raises(ValueError):
            camview.picture(codes)


# Each way of opening a run that this user may not read, and what it raises.
UNREADABLE = """
import sys
import camview
secret, readable = sys.argv[1], sys.argv[2]
for open_it in [camview.Run, camview.bars_table, lambda p: camview.bars_table([readable, p])]:
    try:
        open_it(secret)
        print("opened")
    except OSError as e:
        print(type(e).__name__, e.errno, e.filename, e.strerror, sep="|")
"""


def test_a_run_this_user_may_not_read_raises_the_errno_of_the_failing_call(made):
    """As an unprivileged user (root reads every file)."""
    root = tempfile.mkdtemp(prefix="camview-unreadable-")
    try:
        os.chmod(root, 0o755)
        secret, readable = os.path.join(root, "secret.h5"), os.path.join(root, "readable.h5")
        shutil.copy(made["timed"], secret)
        shutil.copy(made["untimed"], readable)
        os.chmod(secret, 0o600)
        os.chmod(readable, 0o644)
        as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        done = subprocess.run([*(as_user if os.geteuid() == 0 else []), sys.executable, "-c",
                               UNREADABLE, secret, readable], capture_output=True, text=True,
                              env=os.environ)
        said = f"PermissionError|{errno.EACCES}|{secret}|cannot read {secret}: Permission denied"
        assert done.stdout.splitlines() == [said] * 3, done.stdout + done.stderr
    finally:
        shutil.rmtree(root)
