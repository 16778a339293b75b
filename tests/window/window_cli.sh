#!/bin/bash
# The command line of camview and camview-hw, with no display: --help and --version need
# none, and every refusal says why with status 2 before a window (or a port) is asked for.
# Usage: window_cli.sh CAMVIEW [CAMVIEW_HW]
set -u
failures=0

# check PROGRAM STATUS TEXT ARGS...: the exit status, and TEXT in what it wrote.
check() {
  local program=$1 status=$2 text=$3
  shift 3
  local out got=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" "$@" </dev/null 2>&1) || got=$?
  if [[ $got -ne $status || $out != *"$text"* ]]; then
    echo "FAIL $(basename "$program") $*: status $got (expected $status), said: $out"
    failures=$((failures + 1))
  else
    echo "ok   $(basename "$program") $*: $status"
  fi
}

for program in "$1" ${2:+"$2"}; do
  name=$(basename "$program")
  check "$program" 0 "Usage: $name [OPTION]... [RECORD]" --help
  check "$program" 0 "Exit status:" -h
  check "$program" 0 "$name 1." --version
  check "$program" 2 "$name: unknown option --bogus" --bogus
  check "$program" 2 "Try '$name --help'." --bogus
  check "$program" 2 "$name: --save-dir is given twice" --save-dir . --save-dir=.
  check "$program" 2 "$name: unexpected argument b" a b
  check "$program" 2 "$name: --version takes no value" --version=1
  check "$program" 2 "$name: --save-dir needs a value, not the option-like --keep-records" \
    --save-dir --keep-records /tmp
done
check "$1" 2 "camview: /nonexistent.rec: cannot read: No such file or directory" /nonexistent.rec
check "$1" 2 "camview: --keep-records /nonexistent: not a folder" --keep-records /nonexistent
check "$1" 2 "camview: --sim-signal: no signal sine" --sim-signal sine
# A record file is no run to follow.
record=$(mktemp)
printf '# camview record, format 1\n# read: 2026-12-22T14:00:00.000Z\n# source: simulated bench\n' >"$record"
seq 4096 | sed 's/.*/2048/' >>"$record"
check "$1" 2 "camview: --follow follows a run, and $record is not one" --follow "$record"
rm -f "$record"
# The crate's client is a module loaded for --crate alone, found beside the program: the
# server is asked for before any window, and a module not there is said as such.
check "$1" 7 "camview: the crate at 127.0.0.1:1: no server answered" --crate 127.0.0.1:1
alone=$(mktemp -d)
cp "$1" "$alone/"
check "$alone/camview" 7 "camview: the crate's client cannot be loaded: " --crate 127.0.0.1:1
rm -rf "$alone"
[[ -n ${2:-} ]] && check "$2" 0 "4  the card's ports were refused" --help
[[ -n ${2:-} ]] && check "$2" 2 "camview-hw: unknown option --sim-signal" --sim-signal drift
test "$failures" -eq 0
