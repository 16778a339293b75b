#!/usr/bin/env bash
# Runs through camview-render: c adds every readout to a run file (the same codes as
# --keep-records keeps), a run is opened and stepped through, each step drawn as r draws a
# readout of its codes, and files that may not be written to or are no runs are refused.
# Usage: runs_cli_test.sh RENDER_BINARY
set -u
render=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=../render/check.sh
source "$(dirname "$0")/../render/check.sh"
py=/usr/bin/python3

# One run of 1000 records, each also kept as a record file.
mkdir "$work/kept"
out=$("$render" --keys c --records 1000 --run "$work/run.h5" --keep-records "$work/kept" \
  --sample-interval 250ns)
check "c into a run: status 0" test $? -eq 0
check "c into a run: 1000 records kept beside it" test "$(ls "$work/kept" | wc -l)" -eq 1000
check "the run holds the codes and times --keep-records keeps" "$py" - "$work/run.h5" "$work/kept" <<'PY'
import glob, sys
import h5py, numpy as np
with h5py.File(sys.argv[1], "r", swmr=True) as f:
    codes, read_at = f["codes"][:], f["read_at"][:]
    assert f.attrs["sample_interval_s"] == 250e-9 and f.attrs["source"] == "simulated bench"
kept = []
for path in glob.glob(sys.argv[2] + "/*.rec"):
    lines = open(path).read().splitlines()
    assert "# sample interval: 2.5e-07 s" in lines, path
    kept.append(np.array([int(l) for l in lines if not l.startswith("#")], dtype=np.uint16))
assert codes.shape == (1000, 4096), codes.shape
# The kept files' names do not order them: compare the records as a set.
assert sorted(map(bytes, codes)) == sorted(map(bytes, kept))
assert np.all(np.diff(read_at) >= 0)
PY

# The codes of record K (from 1), as --codes takes them.
codes_of() { "$py" -c "
import sys, h5py
with h5py.File(sys.argv[1], 'r', swmr=True) as f:
    print('\n'.join(map(str, f['codes'][int(sys.argv[2]) - 1])))" "$work/run.h5" "$1" >"$work/codes-$1.txt"; }
codes_of 3
codes_of 999
codes_of 1000
picture() { local name=$1; shift; "$render" --png "$work/$name.png" "$@" >"$work/$name.out"; }

# Each step is drawn as r draws a readout of that record's codes, the view and scale kept.
picture r3 --codes "$work/codes-3.txt" --keys 'Hx<right>er'
picture step3 "$work/run.h5" --keys 'Hx<right>e<home><pgdn><pgdn>'
check "home, two page downs: record 3 as r draws it" cmp -s "$work/r3.png" "$work/step3.png"
check "the step names its record" grep -q '^Record 3 of 1000, read 20..-..-..T..:..:..\....Z$' "$work/step3.out"
picture r999 --codes "$work/codes-999.txt" --keys r
picture step999 "$work/run.h5" --keys '<pgup>'
check "page up from the last: record 999" cmp -s "$work/r999.png" "$work/step999.png"
picture step999b "$work/run.h5" --keys '<home><end><pgup><pgup><pgdn>'
check "end, then back and forth: record 999" cmp -s "$work/r999.png" "$work/step999b.png"
picture r1000 --codes "$work/codes-1000.txt" --keys r
picture step1000 "$work/run.h5" --keys '<end><pgdn>'
check "page down stops at the last" cmp -s "$work/r1000.png" "$work/step1000.png"
picture first3 "$work/run.h5" --record 3
check "--record 3 opens at record 3" grep -q '^Record 3 of 1000' "$work/first3.out"
picture last "$work/run.h5"
check "a run opens at its last record" grep -q '^Record 1000 of 1000' "$work/last.out"
check "--record past the end refused" grep -q 'run.h5 has 1000 records: there is no record 1001' \
  <("$render" "$work/run.h5" --record 1001 2>&1)
check "--record without a run refused" grep -q -- '--record picks a record of a run' \
  <("$render" --record 2 2>&1)

# Without a run, the keys of the steps do nothing new: the picture is the start-up one.
"$render" --png "$work/plain.png"
"$render" --png "$work/keys.png" --keys '<pgup><pgdn><home><end>'
check "no run: the step keys change nothing" cmp -s "$work/plain.png" "$work/keys.png"

# An existing file is added to only with --append, and only when its facts match.
cp "$work/run.h5" "$work/before.h5"
out=$("$render" --keys r --run "$work/run.h5" --sample-interval 250ns 2>&1)
check "an existing run without --append: status 2" test $? -eq 2
check "an existing run without --append: says so" grep -q 'run.h5 exists already' <<<"$out"
check "an existing run without --append: untouched" cmp -s "$work/run.h5" "$work/before.h5"
out=$("$render" --keys r --run "$work/run.h5" --append --sample-interval 1us 2>&1)
check "appending with another interval refused" grep -q 'its sample interval is 2.5e-07 s, this run.s 1e-06 s' <<<"$out"
check "--append without --run refused" grep -q -- '--append adds to the --run file' \
  <("$render" --append 2>&1)
out=$("$render" --keys 'r<pgup>' --run "$work/run.h5" --append --sample-interval 250ns)
check "r appends: says so" grep -q "^Added to $work/run.h5 as record 1001, read " <<<"$out"
check "r appends: and a step goes back from it" grep -q '^Record 1000 of 1001' <<<"$out"

# An output that names a file the run reads or adds to is refused, and the file kept.
cp "$work/run.h5" "$work/before.h5"
cp "$work/codes-3.txt" "$work/codes-before.txt"
first=$(ls "$work"/kept/*.rec | head -n 1) second=$(ls "$work"/kept/*.rec | tail -n 1)
cp "$second" "$work/second-before.rec"
while IFS='|' read -r says args; do
  # shellcheck disable=SC2086
  out=$("$render" $args 2>&1)
  check "refused, status 2: $args" test $? -eq 2
  check "refused, saying why: $args" grep -q -- "$says name the same file" <<<"$out"
done <<EOF_CASES
--bars-h5 $work/./run.h5 and the input $work/run.h5|$work/run.h5 --bars-h5 $work/./run.h5
--png $work/run.h5 and --run $work/run.h5|--keys r --run $work/run.h5 --append --png $work/run.h5
--bars-csv $second and the input $second|$first $second --bars-csv $second
--csv $work/codes-3.txt and --codes $work/codes-3.txt|--keys r --codes $work/codes-3.txt --csv $work/codes-3.txt
EOF_CASES
check "the files refused as outputs are kept" cmp -s "$work/run.h5" "$work/before.h5"
check "the codes refused as an output are kept" cmp -s "$work/codes-3.txt" "$work/codes-before.txt"
check "the record refused as an output is kept" cmp -s "$second" "$work/second-before.rec"

# Files that are no runs.
echo "not a run" >"$work/notes.h5"
out=$("$render" --keys r --run "$work/notes.h5" --append 2>&1)
check "appending to a text file: status 2" test $? -eq 2
check "appending to a text file: says why" grep -q 'notes.h5 is not a camview run: not an HDF5 file' <<<"$out"
"$py" -c "import h5py, sys; h5py.File(sys.argv[1], 'w').create_dataset('x', data=[1])" "$work/other.h5"
out=$("$render" "$work/other.h5" 2>&1)
check "another HDF5 file refused: status 2" test $? -eq 2
check "another HDF5 file refused: says why" grep -q 'other.h5 is not a camview run: it has no "format" attribute' <<<"$out"
out=$("$render" --keys r --run "$work/missing/run.h5" 2>&1)
check "a run that cannot be made: refused before the run" test $? -eq 2
check "a run that cannot be made: says why" grep -q 'cannot write .*missing/run.h5: No such file or directory' <<<"$out"

# A session that reads no record leaves no run behind, and the same command runs again.
for attempt in first second; do
  "$render" --keys q --run "$work/empty.h5" >/dev/null 2>&1
  check "no record read, the $attempt time: status 0, not $?" test $? -eq 0
done
check "no record read: no run file" test ! -e "$work/empty.h5"

# Killed during c: the run opens in camview and h5py, and takes more records.
"$render" --keys c --records 100000000 --run "$work/killed.h5" >/dev/null &
pid=$!
for _ in $(seq 100); do
  [[ -s $work/killed.h5 ]] && "$py" -c "import h5py, sys; assert h5py.File(sys.argv[1], 'r', swmr=True)['read_at'].shape[0] >= 10" "$work/killed.h5" 2>/dev/null && break
  sleep 0.05
done
kill -9 "$pid"
wait "$pid" 2>/dev/null
out=$("$render" "$work/killed.h5")
check "a killed run opens" test $? -eq 0
n=$(sed -n 's/^Record \([0-9]*\) of \1,.*/\1/p' <<<"$out")
check "a killed run opens at its last record" test "${n:-0}" -ge 10
check "h5py opens a killed run" "$py" -c "
import h5py, sys
with h5py.File(sys.argv[1], 'r', swmr=True) as f:
    assert min(f['codes'].shape[0], f['read_at'].shape[0]) == int(sys.argv[2])" "$work/killed.h5" "${n:-0}"
out=$("$render" --keys r --run "$work/killed.h5" --append)
check "a killed run takes more records" grep -q "as record $((n + 1))," <<<"$out"

# The run's stepping keys: a record number and Enter, and 100 records back or on, cut at the
# run's ends, each the picture --record draws.
"$render" --keys c --records 150 --run "$work/steps.h5" >/dev/null
for case in "50<enter>:50" "500<enter>:150" "<home>+:101" "-:50" "<home>-:1" "12<0x08>7<enter>:17"; do
  keys=${case%:*} k=${case##*:}
  "$render" "$work/steps.h5" --keys "$keys" --png "$work/stepped.png" >/dev/null
  "$render" "$work/steps.h5" --record "$k" --png "$work/record.png" >/dev/null
  check "the keys $keys show record $k" cmp -s "$work/stepped.png" "$work/record.png"
done

# --duration bounds c by time, and the script's keys after c do not stop it.
started=$(date +%s%N)
out=$("$render" --keys cq --duration 300ms --run "$work/timed.h5")
check "--duration: status 0" test $? -eq 0
ran_ms=$((($(date +%s%N) - started) / 1000000))
check "--duration 300ms: c ran for 300 ms at least (it ran $ran_ms ms)" test "$ran_ms" -ge 300
check "--duration: the keys after c do not stop it" grep -Eq 'stopped after ([2-9]|[1-9][0-9]+) records' <<<"$out"
check "--duration refuses a time without a unit" grep -q -- '--duration: 5 is not a time from 1 ms to a year such as 90s' \
  <("$render" --duration 5 2>&1)

# A writer that died between a record's codes and its time leaves one row of codes more than
# of times: the tables, as the run, hold the records before it.
"$render" --keys c --records 3 --run "$work/half.h5" >/dev/null
"$py" -c "
import h5py, sys
with h5py.File(sys.argv[1], 'r+') as f:
    f['codes'].resize((4, 4096))
    f['codes'][3] = 4095" "$work/half.h5"
"$render" "$work/half.h5" --bars-csv "$work/half.csv" >/dev/null
check "codes a row ahead: the tables say 3 records" grep -qx '# records: 3' "$work/half.csv"
check "codes a row ahead: the tables hold 3 records" \
  test "$(grep -c '^[0-9]' "$work/half.csv"),$(grep '^[0-9]' "$work/half.csv" | cut -d, -f1 | sort -u | tr '\n' ' ')" = "192,1 2 3 "
check "codes a row ahead: the run opens at record 3" grep -q '^Record 3 of 3,' <("$render" "$work/half.h5")

# The interval gives the tables their seconds and hertz.
check "--sample-interval gives the samples their times" grep -q '^index,code,volts,time_s$' \
  <("$render" --keys r --sample-interval 1us --csv -)
check "--sample-interval refuses a bare number" grep -q -- '--sample-interval: 5 is not a time' \
  <("$render" --sample-interval 5 2>&1)

# A note and the bench's signal go with the run; a record saved from it names the run, its
# number and the note, and so do the tables and the figure made of either.
mkdir "$work/noted"
"$render" --keys c --records 3 --run "$work/noted/bench.h5" --note 'cable 3, 20 dB' \
  --sim-signal drift --sim-seed 7 >/dev/null
check "the run keeps the note, the signal and the seed" "$py" -c "
import h5py, sys
with h5py.File(sys.argv[1], 'r', swmr=True) as f:
    assert f.attrs['note'] == 'cable 3, 20 dB' and f.attrs['sim_signal'] == 'drift'
    assert f.attrs['sim_seed'] == 7, dict(f.attrs)" "$work/noted/bench.h5"
"$render" "$work/noted/bench.h5" --record 2 --keys s --save-dir "$work/noted" >/dev/null
saved=$(ls "$work/noted"/*-bench-record2.rec 2>/dev/null | head -1)
check "the saved record's name says its run and number" test -n "$saved"
for line in '# run: bench.h5' '# run record: 2' '# note: cable 3, 20 dB'; do
  check "the saved record's header: $line" grep -qxF "$line" "${saved:-/dev/null}"
done
check "the saved record's table keeps its run and note" grep -qxF '# run record: 2' \
  <("$render" "${saved:-/dev/null}" --csv -)
check "the saved record's figure names its run" grep -qF 'record 2 of bench.h5' \
  <("$render" "${saved:-/dev/null}" --report - --report-format svg)
check "the run's table keeps its note and source" grep -qxF '# note: cable 3, 20 dB' \
  <("$render" "$work/noted/bench.h5" --bars-csv -)
check "the run's HDF5 table keeps its note" "$py" -c "
import h5py, subprocess, sys
subprocess.run([sys.argv[1], sys.argv[2], '--bars-h5', sys.argv[3]], check=True)
with h5py.File(sys.argv[3]) as f:
    assert f.attrs['note'] == 'cable 3, 20 dB', dict(f.attrs)" "$render" "$work/noted/bench.h5" "$work/noted/bars.h5"
check "the run's figure keeps its note" grep -qF 'note: cable 3, 20 dB' \
  <("$render" "$work/noted/bench.h5" --report - --report-format svg)
check "c with no bound says how many records it took" grep -qx 'Continuous acquisition stopped after 1 record' \
  <("$render" --run "$work/noted/unbounded.h5" --keys c)
# Each session added with --append keeps its own note with its records: in a record saved
# from the run and in the run's figure; a run made before the sessions were kept still
# reads, and takes a session of another note.
sessions=$work/noted/sessions.h5
"$render" --keys c --records 3 --run "$sessions" --note 'bench A' >/dev/null
"$render" --keys c --records 2 --run "$sessions" --append --note 'bench B' >/dev/null
"$render" --keys r --run "$sessions" --append >/dev/null
note_of() {
  rm -rf "$work/noted/one" && mkdir "$work/noted/one"
  "$render" "$sessions" --record "$1" --keys s --save-dir "$work/noted/one" >/dev/null
  sed -n 's/^# note: //p' "$work/noted/one"/*.rec
}
for case in '3|bench A' '4|bench B' '5|bench B' '6|'; do
  check "session notes: record ${case%%|*}'s note is \"${case#*|}\"" test "$(note_of "${case%%|*}")" = "${case#*|}"
done
check "session notes: the run's figure names each" grep -qF 'note: bench A; from record 4: bench B; from record 6: no note' \
  <("$render" "$sessions" --report - --report-format svg)
# The tables' heads give each note from the record it begins at, of the records tabled.
for case in '|# note: bench A,# note from record 4: bench B,# note from record 6: ' \
            '4:6|# note: bench B,# note from record 6: ' '5:5|# note: bench B' '6:6|'; do
  range=${case%%|*}
  notes=$("$render" "$sessions" ${range:+--record "$range"} --bars-csv - | grep '^# note' | paste -sd,)
  check "session notes: the bars table${range:+ of records $range} says \"${case#*|}\" (\"$notes\")" \
    test "$notes" = "${case#*|}"
done
"$py" -c "
import h5py, sys
with h5py.File(sys.argv[1], 'a') as f:
    assert [(int(r), n.decode()) for r, n in f['sessions'][:]] == [(0, 'bench A'), (3, 'bench B'), (5, '')]
    del f['sessions']" "$sessions"
check "session notes: a run without them reads, every record with the run's note" \
  test "$(note_of 6)" = "bench A"
"$render" --keys r --run "$sessions" --append --note 'bench C' >/dev/null
for case in '6|bench A' '7|bench C'; do
  check "session notes, added to an older run: record ${case%%|*}'s note is \"${case#*|}\"" \
    test "$(note_of "${case%%|*}")" = "${case#*|}"
done
"$py" -c "
import h5py, numpy as np, sys
with h5py.File(sys.argv[1], 'a') as f:
    rows = f['sessions'][:]
    rows[1]['first_record'] = -1
    f['sessions'][:] = rows" "$sessions"
check "session notes that do not rise are refused saying why" grep -q 'sessions.h5 is not a camview run: its "sessions" do not begin at record 0 and rise' \
  <("$render" "$sessions" 2>&1)

out=$("$render" --note "$(printf 'two\nlines')" 2>&1)
check "a note of two lines is refused: status 2" test $? -eq 2
check "a note of two lines is refused saying why" grep -q 'one line of text' <<<"$out"

# Names in capitals are runs and record files too, as the server takes them: a folder holding
# RUN3.H5 and a.REC is one of record files; without a.REC, one of runs; a run saved from
# keeps its name without ".H5"; one that cannot be read is read as a run, saying why.
caps=$work/capitals
mkdir "$caps"
"$render" --run "$caps/RUN3.H5" --keys c --records 5 >/dev/null
cp "$first" "$caps/a.REC"
"$render" "$caps" --bars-csv "$work/caps.csv"
check "a folder of RUN3.H5 and a.REC: a.REC's record tabled (64 rows and the head)" \
  test "$(grep -cv '^#' "$work/caps.csv")" -eq 65
rm "$caps/a.REC"
"$render" "$caps" --bars-csv "$work/caps.csv"
check "a folder of RUN3.H5: its 5 records tabled, each naming it" \
  test "$(grep -c ",$caps/RUN3.H5\$" "$work/caps.csv")" -eq 320
out=$("$render" "$caps/RUN3.H5" --record 2 --keys s --save-dir "$caps")
check "a record saved from RUN3.H5 is named by RUN3" grep -q -- '-RUN3-record2\.rec and ' <<<"$out"
check "a run in capitals that cannot be read: the run's reason" grep -qx \
  "camview-render: cannot read $caps/GONE.H5: No such file or directory" \
  <("$render" "$caps/GONE.H5" 2>&1)

echo "$passes passed, $failures failed"
test "$failures" -eq 0
