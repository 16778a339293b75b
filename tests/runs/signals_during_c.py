"""SIGINT, SIGTERM and SIGHUP during c: the render tool stops after the record under way,
closes its run as a normal end does, says how many records it keeps, and then ends by the
signal; the run opens in h5py's plain mode (not alongside a writer) and in h5dump.
Usage: signals_during_c.py RENDER_BINARY"""

import os
import signal
import subprocess
import sys
import tempfile
import time

try:
    import h5py
except ImportError:
    print("SKIP: no h5py")
    sys.exit(77)

render = sys.argv[1]
failures = 0


def check(what, ok):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures += 1


def default_signals():
    # A program started in the background of a shell without job control has SIGINT
    # ignored, and keeps it so: the test's child starts with the defaults a terminal gives.
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, signal.SIG_DFL)


with tempfile.TemporaryDirectory() as work:
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        name = sig.name
        run = os.path.join(work, name + ".h5")
        child = subprocess.Popen(
            [render, "--keys", "c", "--records", "1000000000", "--run", run],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
            preexec_fn=default_signals)
        # Some records in, then the signal.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and (
                not os.path.exists(run) or os.path.getsize(run) < 200_000):
            time.sleep(0.02)
        child.send_signal(sig)
        try:
            out, _ = child.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            child.kill()
            out, _ = child.communicate()
            check(f"{name}: the program ends", False)
            continue
        check(f"{name}: ends by the signal, not status {child.returncode}",
              child.returncode == -sig)
        said = [line for line in out.splitlines() if line.startswith(run + " is closed with its ")]
        check(f"{name}: says how many records the run keeps: {out[-300:]!r}", len(said) == 1)
        if not said:
            continue
        kept = int(said[0].split()[-2])
        check(f"{name}: the count of c is the run's",
              f"Continuous acquisition stopped after {kept} records" in out)
        with h5py.File(run, "r") as f:
            check(f"{name}: h5py opens it plainly, with the {kept} records said",
                  f["codes"].shape == (kept, 4096) and f["read_at"].shape == (kept,))
        dump = subprocess.run(["h5dump", "-H", run], capture_output=True, text=True)
        check(f"{name}: h5dump reads it: {dump.stderr.strip()!r}", dump.returncode == 0)

print(f"{failures} failed" if failures else "all passed")
sys.exit(1 if failures else 0)
