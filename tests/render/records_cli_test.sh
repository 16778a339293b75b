#!/usr/bin/env bash
# Record files through camview-render: saved, read back (by Debian's numpy too), kept during
# continuous acquisition, and refused when they are not records.
# Usage: records_cli_test.sh RENDER_BINARY
set -u
render=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

count() { find "$1" -type f | wc -l; }
# The drawing calls after the last clear: the picture as the last full redraw made it.
last_picture() { awk '/^clear$/ { n = NR } { line[NR] = $0 } END { for (i = n; i <= NR; ++i) print line[i] }' "$1"; }

# A readout saved with "s" and shown again from its file draws the same chart.
mkdir "$work/saved"
out=$("$render" --keys 'rs' --save-dir "$work/saved" --trace "$work/read.trace")
record=$(find "$work/saved" -name 'camview-*.rec')
check "s saves the record" test "$(printf '%s\n' "$record" | grep -c '^.*/camview-[0-9]\{8\}-[0-9]\{6\}-[0-9]\{3\}\.rec$')" -eq 1
check "s saves the picture beside it" test -f "${record%.rec}.png"
check "s says what it saved" grep -q "^Saved $record and ${record%.rec}.png$" <<<"$out"
check "the picture is 640 x 480" python3 -c "
import struct, sys
head = open(sys.argv[1], 'rb').read(24)
assert head[:8] == b'\\x89PNG\\r\\n\\x1a\\n' and struct.unpack('>II', head[16:24]) == (640, 480)
" "${record%.rec}.png"
"$render" --keys 'H' --trace "$work/reopened.trace" "$record"
"$render" --keys 'rH' --trace "$work/read.trace"
check "a record reopened draws the same chart" \
  cmp -s <(last_picture "$work/read.trace") <(last_picture "$work/reopened.trace")
check "numpy reads the record" env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 -c "
import numpy, sys
codes = numpy.loadtxt(sys.argv[1], comments='#')
assert codes.shape == (4096,) and codes.min() >= 0 and codes.max() <= 4095, codes.shape
" "$record"
# The simulated recorder takes a record file as its codes; its readout saves the same codes.
mkdir "$work/again"
"$render" --codes "$record" --keys 'rs' --save-dir "$work/again" >/dev/null
check "--codes takes a record file" \
  cmp -s <(grep -v '^#' "$record") <(grep -v '^#' "$work/again"/camview-*.rec)

# The test signal has no codes: the picture alone, and the reason.
mkdir "$work/signal"
out=$("$render" --keys 's' --save-dir "$work/signal")
check "test signal: picture alone" test "$(find "$work/signal" -name '*.png' | wc -l)$(find "$work/signal" -name '*.rec' | wc -l)" = 10
check "test signal: says so" grep -q 'the test signal has no codes, so there is no record$' <<<"$out"

# A save that cannot be written leaves the folder as it was and says why (root writes to a
# read-only folder, so the file size limit stands in for a full disk).
mkdir "$work/full"
echo keep >"$work/full/old.txt"
out=$(trap '' XFSZ; ulimit -f 8; "$render" --keys 'rs' --save-dir "$work/full")
check "failed save: output status" test $? -eq 6
check "failed save: says why" grep -q 'Nothing saved: cannot write .*camview-.*\.rec: File too large' <<<"$out"
check "failed save: folder as it was" test "$(ls -A "$work/full")" = old.txt
# A folder that is not there is refused before anything runs.
"$render" --keys 'rs' --save-dir "$work/none" >"$work/out" 2>"$work/err"
check "save into a missing folder: refused" test $? -eq 2
check "save into a missing folder says why" grep -qx "camview-render: --save-dir $work/none: not a folder" "$work/err"
check "save into a missing folder: nothing ran" test ! -s "$work/out"

# Continuous acquisition keeps every record, each its own.
mkdir "$work/kept"
out=$("$render" --keys 'c' --records 3 --keep-records "$work/kept")
check "continuous: three records kept" test "$(count "$work/kept")" -eq 3
"$render" --keys 'c' --records 2 >"$work/out"
check "continuous: counted, on a line of its own" \
  cmp -s "$work/out" <(printf 'Continuous acquisition stopped after 2 records\n')
check "continuous: records differ" test "$(for f in "$work/kept"/*.rec; do grep -v '^#' "$f" | md5sum; done | sort -u | wc -l)" -eq 3
for f in "$work/kept"/*.rec; do
  check "continuous: $(basename "$f") reopens" "$render" "$f"
done
# The names sort as the records were read, also past ten of them in one second.
mkdir "$work/order"
"$render" --keys 'c' --records 30 --keep-records "$work/order" >/dev/null
check "continuous: names in the order of reading" cmp -s \
  <(for f in $(LC_ALL=C ls "$work/order"); do grep -m1 '^# read:' "$work/order/$f"; done) \
  <(for f in "$work/order"/*.rec; do grep -m1 '^# read:' "$f"; done | LC_ALL=C sort)
check "continuous: 30 names" test "$(count "$work/order")" -eq 30
# Four runs into one folder at once: every record of each kept under a name of its own.
mkdir "$work/shared"
pids=()
for _ in 1 2 3 4; do
  "$render" --keys 'c' --records 40 --keep-records "$work/shared" >/dev/null &
  pids+=($!)
done
statuses=0
for pid in "${pids[@]}"; do wait "$pid" || statuses=$((statuses + 1)); done
check "four runs at once: all ended well" test "$statuses" -eq 0
check "four runs at once: 160 records" test "$(count "$work/shared")" -eq 160
# A record that cannot be kept stops the run, and the count says what was kept.
mkdir "$work/small"
out=$(trap '' XFSZ; ulimit -f 8; "$render" --keys 'c' --records 3 --keep-records "$work/small")
check "continuous: a record not kept is counted so" \
  grep -q 'Continuous acquisition stopped after 1 record, 0 of them kept$' <<<"$out"
# Every signal that ends a run during "c" takes the temporary files with it, and leaves the
# records kept before it whole: sent once 1, 2 and 3 records are kept (30 s at the most).
kept_at_least() {
  local tries
  for ((tries = 0; tries < 3000; tries++)); do
    (( $(find "$1" -name '*.rec' | wc -l) >= $2 )) && return 0
    sleep 0.01
  done
  return 1
}
for signal in INT TERM HUP QUIT; do
  for try in 1 2 3; do
    rm -rf "$work/sig"
    mkdir "$work/sig"
    # A job started in the background of a script ignores SIGINT and SIGQUIT unless told not to.
    (ulimit -c 0; exec env --default-signal=INT,QUIT "$render" --keys 'c' --records 100000 \
      --keep-records "$work/sig" >/dev/null) &
    pid=$!
    check "SIG$signal during c ($try): $try kept before it" kept_at_least "$work/sig" "$try"
    kill -s "$signal" "$pid"
    wait "$pid" 2>/dev/null
    status=$?
    check "SIG$signal during c ($try): ended by it" test "$status" -gt 128
    check "SIG$signal during c ($try): no temporary left" test -z "$(find "$work/sig" -name '.*')"
    last=$(LC_ALL=C ls "$work/sig" | tail -n 1)
    check "SIG$signal during c ($try): the last record whole" "$render" "$work/sig/$last"
  done
done
mkdir "$work/key"
"$render" --keys 'cx' --keep-records "$work/key" --trace "$work/key.trace" >/dev/null
check "continuous: a key stops after the record" test "$(count "$work/key")" -eq 1
check "continuous: the stopping key does nothing else" test "$(tail -n 1 "$work/key.trace")" != clear -a "$(grep -c '^clear$' "$work/key.trace")" -eq 1
mkdir "$work/fail"
out=$("$render" --keys 'c' --fault no-trigger --wait-limit 20 --keep-records "$work/fail")
check "continuous: a failed readout: its status" test $? -eq 7
check "continuous: a failed readout stops it with its message" \
  grep -q 'No trigger from station 11' <<<"$out"
check "continuous: nothing kept of a failed readout" test "$(count "$work/fail")" -eq 0
mkdir "$work/r"
out=$(trap '' XFSZ; ulimit -f 8; "$render" --keys 'r' --keep-records "$work/r")
check "a readout not kept: output status" test $? -eq 6
check "a readout not kept says why" grep -q '^The record was not kept: cannot write .*: File too large$' <<<"$out"
check "a readout not kept leaves the folder as it was" test -z "$(ls -A "$work/r")"
out=$("$render" --keys 'r' --keep-records "$work/r")
check "r keeps its readout: status 0" test $? -eq 0
mkdir "$work/r2"
"$render" --keys 'r' --keep-records "$work/r2" >"$work/out"
check "r keeps its readout, on a line of its own" \
  cmp -s "$work/out" <(printf 'Kept %s\n' "$work/r2"/camview-*.rec)

# Files that are not records are refused with their line, status 2.
bad() {  # bad NAME CONTENT EXPECTED
  printf '%b' "$2" >"$work/bad.rec"
  local message
  message=$("$render" "$work/bad.rec" 2>&1)
  local status=$?
  check "refuses $1: status" test "$status" -eq 2
  check "refuses $1: message" grep -qF "$3" <<<"$message"
}
bad "plain codes" "$(seq 0 4095 | tr '\n' ' ')" "bad.rec: line 1: not a camview record file"
{ head -n 20 "$record"; echo 12x; tail -n +21 "$record"; } >"$work/token.rec"
message=$("$render" "$work/token.rec" 2>&1)
check "refuses a bad code with its line" grep -qF 'token.rec: line 21: "12x" is not a code' <<<"$message"
message=$("$render" --codes /dev/zero 2>&1)
check "--codes /dev/zero refused" grep -qF '/dev/zero: the file is longer than 1048576 bytes' <<<"$message"
message=$("$render" --codes / 2>&1)
check "--codes a folder: cannot read" grep -qF '/: cannot read: Is a directory' <<<"$message"
check "--records 0 refused" test "$("$render" --records 0 >/dev/null 2>&1; echo $?)" -eq 2

# Standard input as RECORD; a FIFO as RECORD says what it waits for, then reads on.
"$render" --keys 'H' --trace "$work/stdin.trace" - <"$record"
check "RECORD - reads standard input" \
  cmp -s <(last_picture "$work/reopened.trace") <(last_picture "$work/stdin.trace")
mkfifo "$work/record.fifo"
"$render" --keys 'H' --trace "$work/fifo.trace" "$work/record.fifo" 2>"$work/fifo.err" &
pid=$!
# The message comes before anything is written to the FIFO: waited for, 30 s at the most.
said_waiting() {
  local tries
  for ((tries = 0; tries < 600; tries++)); do
    grep -q "^camview-render: waiting for $work/record.fifo to be written" "$work/fifo.err" && return 0
    sleep 0.05
  done
  return 1
}
check "a FIFO that gives nothing yet: said" said_waiting
cat "$record" >"$work/record.fifo"
wait "$pid"
check "a FIFO as RECORD: read once written" \
  cmp -s <(last_picture "$work/reopened.trace") <(last_picture "$work/fifo.trace")

echo "$passes passed, $failures failed"
test "$failures" -eq 0
