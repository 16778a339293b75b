#!/usr/bin/env bash
# The render tool's runs and tables when a write fails or the run may not be added to: each
# ends with its status through the program's own exit (after which the HDF5 library's exit
# handlers run), says why, and leaves the file as the README says.
# Usage: run_failures_cli.sh RENDER_BINARY FAILING_SYNCS_RENDER_BINARY
set -u
render=$1
failing_syncs=$2
work=$(mktemp -d)
disk=$work/disk
cleanup() {
  mountpoint -q "$disk" 2>/dev/null && umount "$disk"
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../render/check.sh
source "$(dirname "$0")/../render/check.sh"
py=/usr/bin/python3

# c until the run file cannot take a record: status 6, the count kept said, and the run
# opening with that many. Run in the current shell after the limit is set.
stops_with() {
  local name=$1 run=$2 reason=$3 out status=0
  out=$("$render" --keys c --records 100000 --run "$run") || status=$?
  check "$name: status 6, not $status" test "$status" -eq 6
  local kept
  kept=$(sed -n "s|^the run stopped: cannot write $run: $reason; its \([0-9]*\) records before are kept$|\1|p" <<<"$out")
  check "$name: says why and how many are kept: $out" test -n "$kept"
  check "$name: the count of c says how many were kept: $out" \
    grep -q "^Continuous acquisition stopped after $((${kept:-0} + 1)) records, ${kept:-x} of them kept$" <<<"$out"
  out=$("$render" "$run" --png /dev/null)
  check "$name: the run opens with the $kept records said: $out" \
    grep -q "^Record ${kept:-x} of ${kept:-x}, read " <<<"$out"
}

# In a subshell of its own, which says by its status whether every check passed.
(
  ulimit -f 256
  stops_with "a file size limit" "$work/limited.h5" "File too large"
  exit "$failures"
) || failures=$((failures + 1))
mkdir "$disk"
if [[ $(id -u) -eq 0 ]] && mount -t tmpfs -o size=3m tmpfs "$disk" 2>/dev/null; then
  stops_with "a full disk" "$disk/full.h5" "No space left on device"
else
  echo "SKIPPED: a full disk needs root and tmpfs"
fi

# Syncs that fail after the run's first (the seam of tests/runs/failing_syncs.cpp): the run
# stops at the record after the failed sync, before writing it, and says how many the file
# holds; the last sync of an --append that fails fails the run's close.
out=$("$failing_syncs" --keys c --records 100000 --run "$work/unsynced.h5")
check "a failed sync: status 6, not $?" test $? -eq 6
kept=$(sed -n "s|^the run stopped: cannot write $work/unsynced.h5: Input/output error; its \([0-9]*\) records before are kept$|\1|p" <<<"$out")
check "a failed sync: says why and how many are kept: $out" test -n "$kept"
check "a failed sync: the run holds the $kept records said" \
  grep -q "^Record ${kept:-x} of ${kept:-x}, read " <("$render" "$work/unsynced.h5" --png /dev/null)
out=$("$failing_syncs" --keys r --run "$work/unsynced.h5" --append 2>&1)
check "a failed last sync: status 6, not $?" test $? -eq 6
check "a failed last sync: says why: $out" \
  grep -q "^camview-render: cannot write $work/unsynced.h5: Input/output error$" <<<"$out"
# The bars' HDF5 table whose sync fails: status 6 with the reason, and no table.
"$render" --keys c --records 40 --run "$work/run.h5" >/dev/null
out=$(CAMVIEW_TEST_GOOD_SYNCS=0 "$failing_syncs" "$work/run.h5" --bars-h5 "$work/bars.h5" 2>&1)
check "--bars-h5 unsynced: status 6, not $?" test $? -eq 6
check "--bars-h5 unsynced: says why: $out" \
  grep -q "cannot write $work/bars.h5: Input/output error" <<<"$out"
check "--bars-h5 unsynced: no table left" test -z "$(find "$work" -maxdepth 1 -name "*bars.h5*")"

# The bars' HDF5 table under a file size limit: status 6 with the system's reason, and no
# file, whole or in part.
out=$(ulimit -f 16 && "$render" "$work/run.h5" --bars-h5 "$work/bars.h5" 2>&1)
check "--bars-h5 over the limit: status 6, not $?" test $? -eq 6
check "--bars-h5 over the limit: says why: $out" \
  grep -q "cannot write $work/bars.h5: HDF5 cannot write to it: File too large" <<<"$out"
check "--bars-h5 over the limit: no table left" test -z "$(find "$work" -maxdepth 1 -name "*bars.h5*")"

# Another program writing the run (holding the writer's lock): --append is refused saying so.
cp "$work/run.h5" "$work/before.h5"
check "a run another program writes is refused" "$py" - "$work/run.h5" "$render" <<'PY'
import fcntl, os, struct, subprocess, sys
run, render = sys.argv[1], sys.argv[2]
fd = os.open(run, os.O_RDWR)
# struct flock: l_type, l_whence, l_start, l_len, l_pid (0 for an open file description's lock)
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi4x", fcntl.F_WRLCK, 0, 0, 0, 0))
done = subprocess.run([render, "--keys", "r", "--run", run, "--append"], capture_output=True, text=True)
assert done.returncode == 2, done
assert done.stderr == f"camview-render: cannot write {run}: another program is writing this run\n", done.stderr
PY
check "a run another program writes is untouched" cmp -s "$work/run.h5" "$work/before.h5"

# A run made elsewhere whose codes have a fixed maximum shape: not appended to, saying why.
"$py" - "$work/run.h5" "$work/fixed.h5" <<'PY'
import sys, h5py
with h5py.File(sys.argv[1], "r", swmr=True) as src, h5py.File(sys.argv[2], "w", libver="latest") as dst:
    for name, value in src.attrs.items():
        dst.attrs[name] = value
    codes = src["codes"][:]
    dst.create_dataset("codes", data=codes, maxshape=codes.shape, chunks=(1, 4096),
                       shuffle=True, compression="gzip", compression_opts=1)
    times = dst.create_dataset("read_at", data=src["read_at"][:], maxshape=(None,), chunks=(1024,))
    for name, value in src["read_at"].attrs.items():
        times.attrs[name] = value
PY
cp "$work/fixed.h5" "$work/fixed-before.h5"
out=$("$render" --keys r --run "$work/fixed.h5" --append 2>&1)
check "a run whose codes cannot grow: status 2, not $?" test $? -eq 2
check "a run whose codes cannot grow: says why: $out" grep -q \
  "cannot append to $work/fixed.h5: its \"codes\" cannot grow (they hold at most 40 records)" <<<"$out"
check "a run whose codes cannot grow: untouched" cmp -s "$work/fixed.h5" "$work/fixed-before.h5"
check "a run whose codes cannot grow: still opens" grep -q '^Record 40 of 40' \
  <("$render" "$work/fixed.h5" --png /dev/null)

# A run's last record read at the clock's first instant: shown, but not saved as a record
# file, which could not hold its time.
"$py" -c "
import sys, h5py
with h5py.File(sys.argv[1], 'r+') as f: f['read_at'][-1] = -2**63" "$work/run.h5"
out=$("$render" "$work/run.h5" --png /dev/null)
check "a time at the clock's start is shown: $out" grep -q '^Record 40 of 40, read 1677-09-21T00:12:43.145Z$' <<<"$out"
# The tables say the same time, through the one rounding of a time to its millisecond.
check "a time at the clock's start in the tables" grep -q \
  '^40,1677-09-21T00:12:43.145Z,0,0,' <("$render" "$work/run.h5" --bars-csv -)
"$render" "$work/run.h5" --bars-h5 "$work/start.h5"
check "a time at the clock's start in the bars' HDF5" "$py" -c "
import sys, h5py
with h5py.File(sys.argv[1]) as f: sys.exit(int(f['read_at'][-1] != -2**63))" "$work/start.h5"
for axis in utc seconds; do
  "$render" "$work/run.h5" --report "$work/start-$axis.svg" --report-axis "$axis" 2>"$work/err"
  check "a time at the clock's start in the run's figure along $axis: status 0, not $?" test $? -eq 0
done
mkdir "$work/saved"
out=$("$render" "$work/run.h5" --keys s --save-dir "$work/saved")
check "a record of such a time is not saved: status 6, not $?" test $? -eq 6
check "a record of such a time is not saved: says why: $out" grep -q \
  "Nothing saved: its time read, 1677-09-21T00:12:43.145Z, is outside the years 1678 to 2261 that a record file holds" <<<"$out"
check "a record of such a time is not saved: nothing written" test -z "$(ls -A "$work/saved")"

echo "$passes passed, $failures failed"
test "$failures" -eq 0
