#!/usr/bin/env bash
# camview-render from the command line: arguments, outputs, golden traces, readouts.
# Usage: render_cli_test.sh RENDER_BINARY GOLDEN_DIR
set -u
render=$1
golden=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

check() {  # check NAME COMMAND...: passes when the command succeeds
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAILED: $name"
    failures=$((failures + 1))
  fi
}

status_of() { "$@" >/dev/null 2>&1; echo $?; }

# Bad arguments: a message and status 2.
for bad in "--scale 0" "--scale x" "--fault melted" "--keys <bogus>" "--png" "stray" \
           "--wait-limit -1" "--codes $work/none.txt"; do
  # shellcheck disable=SC2086
  check "refuses $bad" test "$(status_of "$render" $bad)" -eq 2
done
check "help" bash -c "'$render' --help | grep -q -- '--keys STRING'"

# Golden traces of the start-up picture, a rotation and a pan.
"$render" --trace "$work/start.trace"
check "start-up trace" cmp -s "$work/start.trace" "$golden/start-up.trace"
"$render" --keys 'x<left><left>p' --trace "$work/rotate.trace"
check "rotation trace" cmp -s "$work/rotate.trace" "$golden/rotate-x-left-left-p.trace"
"$render" --keys 'm<right><right><up>e<up>' --trace "$work/pan.trace"
check "pan trace" cmp -s "$work/pan.trace" "$golden/pan-then-scale-up.trace"
"$render" --keys 'm<Right><RIGHT><0x00>He<0x00><0x48>' --trace "$work/tokens.trace"
check "tokens are case-insensitive bytes" cmp -s "$work/tokens.trace" "$golden/pan-then-scale-up.trace"

# After q the outputs show the screen as it was when graphics closed.
"$render" --keys 'qxyz' --trace "$work/q.trace" --png "$work/q.png"
check "q closes" test "$(tail -n 1 "$work/q.trace")" = close
check "png written" test -s "$work/q.png"

# PNG size with --scale, SVG.
"$render" --png "$work/big.png" --scale 2 --svg "$work/start.svg"
check "png scaled" test "$(od -An -tx1 -j16 -N8 "$work/big.png" | tr -d ' \n')" = 00000500000003c0
check "svg written" grep -q '<svg' "$work/start.svg"

# A readout of a constant 0.33 V record: the full-record bar is 79 high, every row 0, and
# the trace lies flat along the top of the box.
for _ in $(seq 4096); do echo 2114; done >"$work/level.txt"
"$render" --keys r --codes "$work/level.txt" --csv "$work/level.csv" --trace "$work/level.trace"
check "level csv source" grep -q '^# source,readout$' "$work/level.csv"
check "level full bar" grep -q '^0,0,0,4095,39[56]\.[0-9]*,79$' "$work/level.csv"
check "level rows zero" test "$(grep -c '^[1-6],[0-9]*,[0-9]*,[0-9]*,[^,]*,0$' "$work/level.csv")" -eq 63
check "level sample" grep -q '^17,2114,0.329999983$' "$work/level.csv"

# The CSV says what the record is: the start-up signal, or nothing after a rejected readout.
"$render" --csv "$work/start.csv"
check "start-up csv source" grep -q '^# source,start-up test signal (no codes)$' "$work/start.csv"
check "start-up csv has no codes" grep -q '^0,,0$' "$work/start.csv"
"$render" --keys r --fault wrong-limits --csv "$work/rejected.csv" >/dev/null
check "rejected csv source" grep -q '^# source,none (the last readout gave up)$' "$work/rejected.csv"

# Codes files are checked.
printf '1 2 3\n4 x 6\n' >"$work/bad.txt"
check "bad codes named by line" bash -c "'$render' --codes '$work/bad.txt' 2>&1 | grep -q 'line 2'"

# Faults: each readout gives up with its message and the program goes on.
for fault in wrong-limits no-trigger no-lam no-ready; do
  out=$("$render" --keys 'r<up>' --fault "$fault" --wait-limit 50 --trace "$work/$fault.trace")
  check "$fault reported" test -n "$out"
  check "$fault redraws twice" test "$(grep -c '^clear$' "$work/$fault.trace")" -eq 2
done
out=$("$render" --keys 'r' --fault wrong-limits)
check "wrong limits message" test "$out" = $'\nWrong limits!'
out=$(timeout 10 "$render" --keys 'r<esc>' --fault no-trigger)
check "esc abandons the trigger wait" test $? -eq 0

# Port log lines.
"$render" --keys r --port-log "$work/ports.log"
check "port log format" bash -c "grep -v -E '^(out|in) 0x24[0-9a-f] 0x[0-9a-f]{2}$' '$work/ports.log' | wc -l | grep -qx 0"
check "port log starts with the crate" test "$(head -n 1 "$work/ports.log")" = "out 0x24f 0x00"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
