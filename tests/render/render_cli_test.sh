#!/usr/bin/env bash
# camview-render from the command line: arguments, outputs, golden traces and pictures,
# readouts.
# Usage: render_cli_test.sh RENDER_BINARY GOLDEN_DIR MISMATCH_DIR PNG_COMPARE
# A golden that does not match leaves what the run made (and for a picture, a picture of
# the difference) in MISMATCH_DIR; the goldens themselves are only read.
set -u
render=$1
golden=$2
mismatch=$3
png_compare=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$mismatch"
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
# shellcheck source=goldens.sh
source "$(dirname "$0")/goldens.sh"

# matches_golden NAME FILE: FILE equals golden/NAME (a picture pixel for pixel), or what
# differs is shown and FILE kept in the mismatch folder, with a picture of the difference.
matches_golden() {
  local name=$1 file=$2 stem=${1%.*} ending=${1##*.}
  if [[ $ending == png ]]; then
    "$png_compare" "$golden/$name" "$file" "$work/difference.png" && return 0
  else
    diff -u --label "golden/$name" --label "now" "$golden/$name" "$file" >"$work/diff" && return 0
    head -n 30 "$work/diff"
    (( $(wc -l <"$work/diff") > 30 )) && echo "... ($(wc -l <"$work/diff") lines of diff)"
  fi
  mkdir -p "$mismatch"
  cp "$file" "$mismatch/$stem.actual.$ending"
  echo "what the run made: $mismatch/$stem.actual.$ending"
  if [[ -f "$work/difference.png" ]]; then
    mv "$work/difference.png" "$mismatch/$stem.difference.png"
    echo "the pixels that differ, in red: $mismatch/$stem.difference.png"
  fi
  echo "(tests/render/update-goldens.sh rewrites the goldens, if the change is meant)"
  return 1
}

# refused STATUS MESSAGE ARGS...: the run exits with STATUS and its first line of standard
# error begins with "camview-render: MESSAGE".
refused() {
  local status=$1 message=$2
  shift 2
  "$render" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  local first
  first=$(head -n 1 "$work/err")
  if [[ $got -eq $status && "$first" == "camview-render: $message"* && ! -s "$work/out" ]]; then
    passes=$((passes + 1))
  else
    echo "FAILED: $* -> status $got, '$first' (wanted $status, '$message')"
    failures=$((failures + 1))
  fi
}

# Bad command lines: status 2, the reason, and a pointer to --help.
echo 1 >"$work/k"
refused 2 "unknown option --bogus" --bogus
refused 2 "unknown option --bogus" --png "$work/a.png" --bogus
refused 2 "--png needs a value" --png
refused 2 "--png needs a value, not the option-like --svg" --png --svg "$work/b.svg"
refused 2 "--png: no file name (an empty one)" --png ""
refused 2 "RECORD: no file name (an empty one)" ""
refused 2 "--codes and --keys-file both read standard input" --codes - --keys-file -
refused 2 "--png is given twice" --png "$work/a.png" --png "$work/b.png"
refused 2 "--scale enlarges the PNG, and there is no --png" --scale 2
refused 2 "--scale: 0 is not a whole number from 1 to 16" --png "$work/a.png" --scale 0
refused 2 "--scale: x is not" --png "$work/a.png" --scale x
refused 2 "--wait-limit: 0 is not a number of milliseconds" --wait-limit 0
refused 2 "--wait-limit: -1 is not a number of milliseconds" --wait-limit -1
refused 2 "--fault: no fault melted" --fault melted
refused 2 "--keys: unknown key token <bogus>" --keys '<bogus>'
refused 2 "--keys: a key token without its >: <up" --keys '<up'
refused 2 "--keys: unknown key token <0x-1>" --keys '<0x-1>'
refused 2 "--keys: unknown key token <f01>" --keys '<f01>'
refused 2 "--keys and --keys-file both give the key script" --keys r --keys-file "$work/k"
refused 2 "unexpected argument stray (one record file at most)" "$work/a.rec" stray
refused 2 "--report: $work/figure.png does not end in .svg or .pdf" --report "$work/figure.png"
refused 2 "--help takes no value" --help=yes
refused 2 "$work/none.txt: cannot read: No such file or directory" --codes "$work/none.txt"
refused 2 "$work/none.txt: cannot read: No such file or directory" --keys-file "$work/none.txt"
refused 2 "$work/none.rec: cannot read: No such file or directory" "$work/none.rec"
# Folders are checked before anything runs, as in the window programs.
refused 2 "--save-dir $work/nowhere: not a folder" --save-dir "$work/nowhere" --keys s --png "$work/a.png"
refused 2 "--keep-records $work/k: not a folder" --keep-records "$work/k" --keys r
refused 2 "--save-dir: no folder name (an empty one)" --save-dir ""
refused 2 "--trace $work/same and --port-log $work/./same name the same file" \
  --trace "$work/same" --port-log "$work/./same"
refused 2 "--png - and --svg - name the same file" --png - --svg -
check "nothing made by a refused line" test ! -e "$work/same" -a ! -e "$work/a.png"
"$render" --keys '<bogus>' 2>"$work/err"
check "a refusal points to --help" grep -qx "Try 'camview-render --help'." "$work/err"

check "help" bash -c "'$render' --help | grep -q -- '--keys STRING'"
check "-h is --help" bash -c "'$render' -h | grep -q '^Exit status:'"
check "help lists status 6" bash -c "'$render' --help | grep -q '^  6  an output could not be written'"
check "version" bash -c "'$render' --version | grep -qE '^camview-render [0-9]+\.[0-9]+\.[0-9]+$'"

# The goldens: traces and pictures of the start-up, a rotation, a pan and a readout.
for name in $(golden_names); do
  make_golden "$render" "$name" "$work/$name"
  check "golden $name" matches_golden "$name" "$work/$name"
done
cp "$work/pan-then-scale-up.trace" "$work/pan.trace"
"$render" --keys 'm<Right><RIGHT><0x00>He<0x00><0x48>' --trace "$work/tokens.trace"
check "tokens are case-insensitive bytes" cmp -s "$work/tokens.trace" "$work/pan.trace"
# The same keys from a file and from standard input, laid out on lines.
printf 'm<right>\n<right>\n<up>e<up>\n' >"$work/pan.keys"
"$render" --keys-file "$work/pan.keys" --trace "$work/pan-file.trace"
check "keys from a file" cmp -s "$work/pan-file.trace" "$work/pan.trace"
"$render" --keys-file - --trace "$work/pan-stdin.trace" <"$work/pan.keys"
check "keys from standard input" cmp -s "$work/pan-stdin.trace" "$work/pan.trace"
# A CR LF line break is layout too, not an Enter at each line end.
printf 'm<right>\r\n<right>\r\n<up>e<up>\r\n' >"$work/pan-crlf.keys"
"$render" --keys-file "$work/pan-crlf.keys" --trace "$work/pan-crlf.trace"
check "keys from a file of CR LF lines" cmp -s "$work/pan-crlf.trace" "$work/pan.trace"
head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' e >"$work/long.keys"
refused 2 "$work/long.keys: the file holds more than 1048576 bytes of keys" --keys-file "$work/long.keys"
echo 'm<rigth>' >"$work/typo.keys"
refused 2 "$work/typo.keys: line 1: unknown key token <rigth>" --keys-file "$work/typo.keys"
# A token is whole on its line: a line break inside one is not passed over.
printf 'm\n<u\np>\n' >"$work/split.keys"
refused 2 "$work/split.keys: line 2: a key token without its >: <u" --keys-file "$work/split.keys"

# After q the outputs show the screen as it was when graphics closed.
"$render" --keys 'qxyz' --trace "$work/q.trace" --png "$work/q.png"
check "q closes" test "$(tail -n 1 "$work/q.trace")" = close
check "png written" test -s "$work/q.png"

# PNG size with --scale, SVG; standard output gets the same bytes as a file.
"$render" --png "$work/big.png" --scale 2 --svg "$work/start.svg"
check "png scaled" test "$(od -An -tx1 -j16 -N8 "$work/big.png" | tr -d ' \n')" = 00000500000003c0
check "svg written" grep -q '<svg' "$work/start.svg"
"$render" --png - --scale 2 >"$work/stdout.png"
check "png on standard output" cmp -s "$work/stdout.png" "$work/big.png"
# The figure on standard output, in the format --report-format names.
"$render" --report "$work/figure.pdf" >/dev/null
"$render" --report - --report-format pdf >"$work/stdout.pdf"
check "figure on standard output" test "$(head -c 5 "$work/stdout.pdf")" = "%PDF-" -a \
  "$(wc -c <"$work/stdout.pdf")" -eq "$(wc -c <"$work/figure.pdf")"
"$render" --report - --report-format svg >"$work/stdout.svg"
check "figure as SVG on standard output" grep -q '<svg' "$work/stdout.svg"

# With an output on standard output, the program's own messages go to standard error.
"$render" --keys r --fault wrong-limits --trace - >"$work/out" 2>"$work/err"
check "stdout holds only the trace" test "$(grep -cv -E '^(clear|close|color|line|text)( |$)' "$work/out")" -eq 0
check "the message on stderr" test "$(cat "$work/err")" = $'\nWrong limits!'
out=$("$render" --keys 'r' --fault wrong-limits)
check "wrong limits message on stdout otherwise" test "$out" = $'\nWrong limits!'
# The line the system's text leaves open is ended before the program exits.
"$render" --keys 'r' --fault wrong-limits >"$work/out"
check "the open line ended at exit" cmp -s "$work/out" <(printf '\nWrong limits!\n')

# A readout of a constant 0.33 V record: the full-record bar is 79 high and every row 0.
for _ in $(seq 4096); do echo 2114; done >"$work/level.txt"
"$render" --keys r --codes "$work/level.txt" --csv "$work/level.csv" --bars-csv "$work/level-bars.csv"
check "level csv source" grep -q '^# source: simulated bench$' "$work/level.csv"
check "level full bar" grep -q '^0,0,0,4095,0\.659999[0-9]*,79$' "$work/level-bars.csv"
check "level rows zero" test "$(grep -c '^[1-6],[0-9]*,[0-9]*,[0-9]*,[^,]*,0$' "$work/level-bars.csv")" -eq 63
check "level sample" grep -q '^17,2114,0.32999998$' "$work/level.csv"

# The CSV says what the record is: the start-up signal, or nothing after a rejected readout.
"$render" --csv "$work/start.csv"
check "start-up csv source" grep -q '^# source: test signal$' "$work/start.csv"
check "start-up csv has no codes" grep -q '^0,,0$' "$work/start.csv"
"$render" --keys r --fault wrong-limits --csv "$work/rejected.csv" >/dev/null
check "rejected csv source" grep -q '^# source: none$' "$work/rejected.csv"

# Codes files are checked.
printf '1 2 3\n4 x 6\n' >"$work/bad.txt"
check "bad codes named by line" bash -c "'$render' --codes '$work/bad.txt' 2>&1 | grep -q 'line 2'"

# Faults: each readout gives up with its message and the program goes on.
for fault in wrong-limits no-trigger no-lam no-ready; do
  out=$("$render" --keys 'r<up>' --fault "$fault" --wait-limit 50 --trace "$work/$fault.trace")
  check "$fault: the status of a readout that gave up" test $? -eq 7
  check "$fault reported" test -n "$out"
  check "$fault: the outputs written all the same" test -s "$work/$fault.trace"
  check "$fault redraws twice" test "$(grep -c '^clear$' "$work/$fault.trace")" -eq 2
done
out=$(timeout 10 "$render" --keys 'r<esc>' --fault no-trigger)
check "esc abandons the trigger wait" test $? -eq 0
# Keys count as typed before the readout: an <esc> later in the script ends the wait too.
timeout 10 "$render" --keys 'r<up><up><esc>' --fault no-trigger >/dev/null 2>"$work/err"
check "a later esc abandons the wait" test $? -eq 0
check "no notice when esc ends the wait" test ! -s "$work/err"
# A long wait says on standard error what it waits for and how to end it.
"$render" --keys r --fault no-trigger --wait-limit 400 >"$work/out" 2>"$work/err"
check "wait notice" grep -q '^camview-render: Waiting for the trigger from station 11.*Ctrl+C' "$work/err"
check "wait notice not on stdout" bash -c "! grep -q Waiting '$work/out'"

# The simulated recorder's signals: the seed 583 is the default's, and a moving burst
# stands where its seed's step of the course puts it, one step on with every record.
"$render" --sim-signal bursts --sim-seed 583 --keys r --trace "$work/seeded.trace"
check "seed 583 is the render tool's own" cmp -s "$work/seeded.trace" "$work/readout.trace"
# The first sample of the tallest bar of row 5 (16 cycles per record, windows of 256).
tallest_of_row_5() { awk -F, '$1 == 5 && $6 > h { h = $6; at = $3 } END { print at }' "$1"; }
"$render" --sim-signal moving-burst --sim-seed 5 --keys r --bars-csv "$work/burst.csv"
check "a burst from sample 320" test "$(tallest_of_row_5 "$work/burst.csv")" = 512
"$render" --sim-signal moving-burst --sim-seed 5 --keys c --records 9 \
  --bars-csv "$work/burst.csv" >/dev/null
check "nine records on, from sample 832" test "$(tallest_of_row_5 "$work/burst.csv")" = 1024

# Port log lines.
"$render" --keys r --port-log "$work/ports.log"
check "port log format" bash -c "grep -v -E '^(out|in) 0x24[0-9a-f] 0x[0-9a-f]{2}$' '$work/ports.log' | wc -l | grep -qx 0"
check "port log starts with the crate" test "$(head -n 1 "$work/ports.log")" = "out 0x24f 0x00"

# Outputs that cannot be written: status 6, the system's reason, and every file that was
# there before stays as it was, with no temporary file left beside it.
outputs=(png svg trace csv bars-csv port-log)
mkdir "$work/old"
olds() {
  local name
  for name in "${outputs[@]}"; do echo "old $name" >"$work/old/$name"; done
}
intact() {
  local name
  for name in "${outputs[@]}"; do [[ "$(cat "$work/old/$name")" == "old $name" ]] || return 1; done
  [[ $(ls -A "$work/old" | wc -l) -eq ${#outputs[@]} ]]
}
# all_outputs [OUTPUT PATH]: a readout with every output on the old files, one of them
# (if given) on PATH instead.
all_outputs() {
  local args=(--keys r --scale 16) name
  for name in "${outputs[@]}"; do
    if [[ $name == "${1:-}" ]]; then args+=("--$name" "$2"); else args+=("--$name" "$work/old/$name"); fi
  done
  "$render" "${args[@]}" >/dev/null 2>"$work/err"
}
for output in "${outputs[@]}"; do
  olds
  all_outputs "$output" /dev/full
  check "--$output on a full disk: status 6" test $? -eq 6
  check "--$output on a full disk: the reason" \
    grep -qx "camview-render: cannot write /dev/full: No space left on device" "$work/err"
  check "--$output on a full disk: the old files intact" intact
done
# A symlink at an output's name is replaced, never followed, wherever it leads: to a device,
# to a FIFO (which would hold the run up at its opening with no reader).
mkfifo "$work/fifo"
ln -s /dev/full "$work/full.pdf"
ln -s "$work/fifo" "$work/fifo.csv"
timeout 30 "$render" --keys r --report "$work/full.pdf" --csv "$work/fifo.csv" >/dev/null 2>"$work/err"
check "links to a device and a FIFO: status 0" test $? -eq 0
check "links to a device and a FIFO: replaced by files" \
  test -f "$work/full.pdf" -a ! -L "$work/full.pdf" -a -f "$work/fifo.csv" -a ! -L "$work/fifo.csv"
check "links to a device and a FIFO: the FIFO as it was" test -p "$work/fifo"
# A FIFO named as itself, with no reader yet: the wait for one is said, and the table goes
# to the reader that comes.
timeout 30 "$render" --keys r --csv "$work/fifo" 2>"$work/err" &
waiting=$!
for _ in $(seq 100); do grep -q "waiting" "$work/err" && break; sleep 0.1; done
check "a FIFO with no reader: the wait said" grep -qx \
  "camview-render: waiting for a program to read $work/fifo (a named pipe; Ctrl+C ends the wait)" \
  "$work/err"
check "a FIFO with no reader: its reader takes the table" \
  grep -q "^4095," <(timeout 30 cat "$work/fifo")
wait "$waiting"
check "a FIFO with no reader: status 0 once read" test $? -eq 0
# A device named as itself is written in place; "-" is named as standard output.
"$render" --csv - >/dev/full 2>"$work/err"
check "full standard output: named so" \
  grep -qx "camview-render: cannot write standard output: No space left on device" "$work/err"
# A file-size limit (as on a full disk) stops the biggest outputs part way: the port log
# during the run, or the PNG after it.
olds
(ulimit -f 64; all_outputs)
check "file-size limit: status 6" test $? -eq 6
check "file-size limit: the reason" grep -qE "^camview-render: cannot write $work/old/[a-z-]+: File too large$" "$work/err"
olds
(ulimit -f 64; all_outputs port-log /dev/null)
check "file-size limit after the run: the reason" grep -qx "camview-render: cannot write $work/old/png: File too large" "$work/err"
check "file-size limit: the old files intact" intact
# A folder that does not exist is found before the run starts.
olds
all_outputs trace "$work/nowhere/trace"
check "missing folder: status 6" test $? -eq 6
check "missing folder: the reason" grep -qx "camview-render: cannot write $work/nowhere/trace: No such file or directory" "$work/err"
check "missing folder: the old files intact" intact
# Standard output gets nothing when a file output fails.
"$render" --png - --trace /dev/full >"$work/out" 2>/dev/null
check "no picture on stdout after a failure" test ! -s "$work/out"
# Ctrl+C (or any other signal that ends the run) during a wait ends it by that signal, as
# the shell sees it (128 + the signal's number), and takes the temporary files of every
# output with it. A run that ignored the signal is killed 10 s later (137).
for signal in INT QUIT HUP TERM; do
  olds
  (ulimit -c 0; timeout --preserve-status -k 10 -s "$signal" 1 "$render" --keys r --fault no-trigger \
    --png "$work/old/png" --svg "$work/old/svg" --trace "$work/old/trace" --csv "$work/old/csv" \
    --bars-csv "$work/old/bars-csv" --port-log "$work/old/port-log" 2>/dev/null)
  status=$?
  check "SIG$signal during a wait: ended by the signal ($status)" test "$status" -eq $((128 + $(kill -l "$signal")))
  check "SIG$signal during a wait: the old files intact" intact
done
# A successful run replaces them all.
all_outputs
check "all outputs written" bash -c "! grep -l '^old' '$work/old'/*"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
