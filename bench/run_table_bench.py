#!/usr/bin/env python3
"""The tables of a run from outside, beside the numpy peer doing the same work.

Usage: run_table_bench.py CAMVIEW_RENDER MAKE_RUN RUN.h5 [RECORDS]

Makes RUN.h5 (RECORDS simulated records of the drift signal, 100,000 by default) unless it
holds them already,
then tables it whole with camview-render --bars-h5 on one CPU with -j1 and on eight CPUs
with -j8 (taskset: the last eight CPUs the benchmark may use, and the first of those; the
same CPUs for both programs), and has bench/numpy_amplitudes.py
compute the same amplitudes with one process and with eight on the same CPUs, each process
its own slice of the run and any BLAS it calls on one thread. Each
figure is the fastest of a few runs: on a shared machine the others' load only ever adds.
Peak memory is the largest resident size of a run (the peer's: of all its processes, as it
counts them). camview alone also tables the run with --bars-csv on the eight CPUs, and, on a
CPU whose sums run in lanes of 8, with --bars-h5 on the one CPU in lanes of 4
(CAMVIEW_SUM_LANES=4), as a CPU with AVX2 and no AVX-512 sums them.
Prints one "name value" line per figure.
"""
import os
import subprocess
import sys
import tempfile
import time

RUNS = 3
HERE = os.path.dirname(os.path.abspath(__file__))


def records_in(path):
    import h5py
    try:
        with h5py.File(path, "r") as f:
            return f["codes"].shape[0]
    except (OSError, KeyError):
        return -1


def timed(args):
    """Wall seconds and peak resident MiB of one run. /usr/bin/time starts the run, as a child
    of this small process rather than of Python, whose own size a child forked from it would
    count as its peak."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, *args],
                              stdout=subprocess.PIPE, text=True)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"{' '.join(args)} failed with status {done.returncode}")
        return seconds, int(peak.read().split()[-1]) / 1024, done.stdout


def has_avx512():
    """Whether this CPU has AVX-512, where the sums run in lanes of 8, as its flags say."""
    flags = next((l for l in open("/proc/cpuinfo") if l.startswith("flags")), "")
    return "avx512f" in flags.split()


def figures(output):
    return dict((line.split()[0], float(line.split()[1])) for line in output.splitlines())


def main():
    render, make_run, run_path = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 100_000
    if records_in(run_path) != count:
        if os.path.exists(run_path):
            os.unlink(run_path)
        subprocess.run([make_run, run_path, str(count), "drift"], check=True)
    cpus = sorted(os.sched_getaffinity(0))
    eight = cpus[-8:]
    one = [eight[0]]
    peer = ["env", "-u", "OPENBLAS_CORETYPE", "-u", "OPENBLAS_L2_SIZE", "OPENBLAS_NUM_THREADS=1",
            "OMP_NUM_THREADS=1", "/usr/bin/python3",
            os.path.join(HERE, "numpy_amplitudes.py"), "--run", run_path]
    print(f"run_table_records {count}")
    print(f"run_table_first_cpu {eight[0]}")
    with tempfile.TemporaryDirectory(prefix="run-table-bench-") as out:
        table = os.path.join(out, "bars.h5")
        for name, chosen, jobs in (("1", one, 1), ("8", eight, 8)):
            pin = ["taskset", "-c", ",".join(map(str, chosen))]
            runs = [timed(pin + [render, f"-j{jobs}", run_path, "--bars-h5", table]) for _ in range(RUNS)]
            print(f"camview_run_j{name}_seconds {min(r[0] for r in runs):.3f}")
            print(f"camview_run_j{name}_peak_mib {max(r[1] for r in runs):.1f}")
            peers = [figures(timed(pin + peer + ["--workers", str(jobs), "--bars-h5", table])[2])
                     for _ in range(RUNS)]
            print(f"numpy_run_j{name}_seconds {min(p['numpy_run_seconds'] for p in peers):.3f}")
            print(f"numpy_run_j{name}_peak_mib {max(p['numpy_run_peak_mib'] for p in peers):.1f}")
            print(f"numpy_vs_camview_run_j{name}_max_difference "
                  f"{max(p['numpy_vs_camview_run_max_difference'] for p in peers):.3g}")
        pin = ["taskset", "-c", ",".join(map(str, eight))]
        csv = os.path.join(out, "bars.csv")
        runs = [timed(pin + [render, "-j8", run_path, "--bars-csv", csv]) for _ in range(RUNS)]
        os.unlink(csv)
        print(f"camview_run_csv_j8_seconds {min(r[0] for r in runs):.3f}")
        if has_avx512():
            four = ["env", "CAMVIEW_SUM_LANES=4", "taskset", "-c", str(one[0]), render, "-j1", run_path,
                    "--bars-h5", table]
            print(f"camview_run_j1_lanes4_seconds {min(timed(four)[0] for _ in range(RUNS)):.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
