#!/bin/bash
# camview in a real window on a virtual X display, driven by synthetic key presses and mouse
# gestures: after each step the window must show exactly the picture that camview-render
# computes for the same key bytes. Closing the window must end camview with status 0.
# Readouts run in the same window program on a bench with the render tool's fixed noise.
# Usage: e2e.sh CAMVIEW CAMVIEW_RENDER REQUEST_CLOSE BENCH_WINDOW   (exit 77: skipped)
set -u
camview=$1
render=${2:-}
request_close=${3:-}
bench_window=${4:-}
readonly skip=77

for tool in Xvfb xdotool import compare convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit $skip
  fi
done
if [[ -z $render || -z $request_close || -z $bench_window ]]; then
  echo "SKIP: camview-render, request_close or bench_window was not built"
  exit $skip
fi

tmp=$(mktemp -d)
xvfb_pid=""
camview_pid=""
keep_tmp=0
cleanup() {
  [[ -n $camview_pid ]] && kill "$camview_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  if [[ $keep_tmp -eq 1 ]]; then echo "pictures kept in $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  keep_tmp=1
  exit 1
}

# A screen too small for the doubled window: the picture is shown 1:1.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
  [[ -s $tmp/display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
  sleep 0.1
done
[[ -s $tmp/display ]] || fail "Xvfb gave no display number"
DISPLAY=":$(head -n1 "$tmp/display")"
export DISPLAY
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11

# start_window PROGRAM ARGS...: runs the program and finds its window.
start_window() {
  # In a sanitized build: SDL unloads the window system's extension libraries before the
  # leak check runs, and what they kept to the end can then be neither named nor suppressed.
  # camview's own memory is still checked for every misuse.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$@" </dev/null >"$tmp/camview.out" 2>"$tmp/camview.err" &
  camview_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$camview_pid" --name '^camview' | head -n1)
  [[ -n $window ]] || fail "no camview window appeared; camview said: $(cat "$tmp/camview.out" "$tmp/camview.err")"
  xdotool windowfocus --sync "$window" || fail "could not focus the camview window"
}

# close_window: asks the window to close as a window manager would; camview must end with 0.
close_window() {
  "$request_close" "$window" || fail "could not ask the window to close"
  for _ in $(seq 300); do
    kill -0 "$camview_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$camview_pid" 2>/dev/null && fail "camview still runs after its window was closed"
  local status=0
  wait "$camview_pid" || status=$?
  camview_pid=""
  [[ $status -eq 0 ]] || fail "camview ended with status $status after its window was closed: $(cat "$tmp/camview.err")"
  if grep -qE 'Sanitizer|runtime error' "$tmp/camview.err"; then
    fail "camview reported memory errors: $(cat "$tmp/camview.err")"
  fi
}

step=0
# The window's size when it is not the picture's own: the picture is then expected centred
# on black in a window of this size (WIDTHxHEIGHT), with the status strip's text under it.
frame=""

# masked_strip SHOT OUT: the shot with the band under the centred picture blacked out, where
# the status strip lies; fails when that band is all black (the strip is missing).
masked_strip() {
  local w=${frame%x*} h=${frame#*x}
  local scale=$((w / 640 < h / 480 ? w / 640 : h / 480))
  local bottom=$(((h - 480 * scale) / 2 + 480 * scale))
  local lit
  lit=$(convert "$1" -crop "${w}x$((h - bottom))+0+$bottom" +repage -format '%[max]' info:) ||
    return 1
  [[ $lit != 0 ]] || return 1
  convert "$1" -fill black -draw "rectangle 0,$bottom $((w - 1)),$((h - 1))" "$2"
}
# expect_picture KEYS [RENDER OPTIONS...]: the window, once it has settled, equals
# camview-render's PNG for KEYS.
expect_picture() {
  local keys=$1
  shift
  step=$((step + 1))
  local expected="$tmp/expected$step.png" shot="$tmp/shot$step.png" last="$tmp/last$step.png"
  # Status 7: a readout gave up, as the faults make it.
  "$render" --keys "$keys" --png "$expected" "$@" >/dev/null || [[ $? -eq 7 ]] ||
    fail "camview-render failed for \"$keys\""
  if [[ -n $frame ]]; then
    convert "$expected" -background black -gravity center -extent "$frame" "$expected" ||
      fail "could not frame the expected picture"
  fi
  local deadline=$((SECONDS + 40)) difference="no screenshot"
  rm -f "$last"
  while ((SECONDS < deadline)); do
    if import -window "$window" "png:$shot" 2>/dev/null; then
      # Judge a picture only once it stands still: two screenshots in a row the same.
      if [[ -f $last ]] && compare -metric AE "$shot" "$last" null: 2>/dev/null; then
        local judged=$shot
        if [[ -n $frame ]]; then
          judged="$tmp/masked$step.png"
          masked_strip "$shot" "$judged" || judged=""
        fi
        if [[ -n $judged ]]; then
          difference=$(compare -metric AE "$judged" "$expected" "$tmp/diff$step.png" 2>&1)
          difference="${difference%% *} pixels"
        else
          difference="no status strip under the picture"
        fi
        if [[ $difference == "0 pixels" ]]; then
          echo "ok   \"$keys\""
          return
        fi
      fi
      cp "$shot" "$last"
    fi
    sleep 0.2
  done
  fail "after \"$keys\" the window differs from camview-render: $difference"
}

start_window "$camview"
expect_picture ""
xdotool key --delay 100 x Right p
expect_picture "x<right>p"
xdotool key --delay 100 m Right e
expect_picture "x<right>pm<right>e"
xdotool key Up
expect_picture "x<right>pm<right>e<up>"
# The keypad's arrows with Num Lock off, and a capital typed with Shift.
xdotool key KP_Down
expect_picture "x<right>pm<right>e<up><down>"
xdotool type P
typed="x<right>pm<right>e<up><down>P"
expect_picture "$typed"
# The mouse: a drag across turns about y and one up or down about x, 0.05 radian for every 5
# pixels, right and down as the right arrow; letting go draws the chart as "p" does. The
# wheel is the up and down arrows.
xdotool mousemove --window "$window" 320 240 mousedown 1 mousemove_relative 50 0 mouseup 1
typed+="y$(printf '<right>%.0s' $(seq 10))p"
expect_picture "$typed"
xdotool mousemove --window "$window" 320 240 mousedown 1 mousemove_relative -- 0 -25 \
  mousemove_relative 10 0 mouseup 1
typed+="x$(printf '<left>%.0s' $(seq 5))y<right><right>p"
expect_picture "$typed"
xdotool click 4
typed+="<up>"
expect_picture "$typed"
xdotool click 5 click 5
typed+="<down><down>"
expect_picture "$typed"
# A window of another shape: the picture at the largest whole scale that fits, centred on
# black, the status strip under it, and a redraw changes only the picture.
frame=1000x700
xdotool windowsize --sync "$window" 1000 700 || fail "could not resize the window"
expect_picture "$typed"
xdotool key Up
typed+="<up>"
expect_picture "$typed"
frame=""
close_window
echo "ok   closing the window ends camview with status 0"

# A readout of the simulated recorder, then a rejected one: the chart of the all-zero record,
# and the message in the window's title until the next key.
start_window "$bench_window"
xdotool key r
expect_picture "r"
close_window
start_window "$bench_window" --fault wrong-limits
xdotool key r
expect_picture "r" --fault wrong-limits
title=$(xdotool getwindowname "$window")
[[ $title == *"Wrong limits!"* ]] || fail "the window title does not show the rejection: $title"
echo "ok   the rejection shows in the title: $title"
close_window

# camview's own simulated recorder with a seed gives the render tool's records, here a
# signal that drifts from record to record.
start_window "$camview" --sim-signal drift --sim-seed 40
xdotool key r
expect_picture "r" --sim-signal drift --sim-seed 40
xdotool key r
expect_picture "rr" --sim-signal drift --sim-seed 40
close_window

# A trigger that never comes: keys typed during the wait fill the key buffer and more are
# lost, but the Esc typed after them still abandons the wait.
start_window "$bench_window" --fault no-trigger
xdotool key r
for _ in $(seq 300); do
  [[ $(xdotool getwindowname "$window") == *"Waiting for the trigger"* ]] && break
  sleep 0.1
done
[[ $(xdotool getwindowname "$window") == *"Waiting for the trigger"* ]] ||
  fail "the window title does not show the wait: $(xdotool getwindowname "$window")"
# shellcheck disable=SC2046
xdotool key --delay 0 $(printf 'a %.0s' $(seq 300)) Escape
expect_picture "r<esc>" --fault no-trigger
echo "ok   Esc after a flood of keys abandons the wait"
close_window

# Records: "s" saves the record and the picture as they stand, with nothing drawn; every
# readout is kept; "c" reads until a key, and Esc stops it at once; a saved record opens
# again as the start picture.
mkdir "$tmp/saved" "$tmp/kept"
start_window "$bench_window" -- --save-dir "$tmp/saved" --keep-records "$tmp/kept"
xdotool key r
expect_picture "r"
xdotool key s
expect_picture "r"
for _ in $(seq 300); do
  [[ $(xdotool getwindowname "$window") == *Saved* ]] && break
  sleep 0.1
done
title=$(xdotool getwindowname "$window")
[[ $title == *"Saved $tmp/saved/camview-"*".rec and "*".png"* ]] || fail "the title does not say what s saved: $title"
saved_record=$(find "$tmp/saved" -name '*.rec')
[[ $(find "$tmp/saved" -type f | wc -l) -eq 2 && -f ${saved_record%.rec}.png ]] ||
  fail "s did not save a record and a picture: $(ls "$tmp/saved")"
difference=$(compare -metric AE "${saved_record%.rec}.png" "$tmp/expected$step.png" null: 2>&1)
[[ ${difference%% *} == 0 ]] || fail "the saved picture differs from the window's in ${difference%% *} pixels"
echo "ok   s saved $(basename "$saved_record") and the picture on show"
[[ $(find "$tmp/kept" -type f | wc -l) -eq 1 ]] || fail "the readout was not kept: $(ls "$tmp/kept")"

# wait_title PATTERN: until the window's title matches.
wait_title() {
  for _ in $(seq 300); do
    title=$(xdotool getwindowname "$window")
    [[ $title =~ $1 ]] && return
    sleep 0.1
  done
  fail "the title never matched $1: $title"
}
xdotool key c
wait_title 'Continuous acquisition: ([3-9]|[1-9][0-9]+) records'
xdotool key space
wait_title 'Continuous acquisition stopped after ([0-9]+) records'
continuous=${BASH_REMATCH[1]}
[[ $(find "$tmp/kept" -type f | wc -l) -eq $((continuous + 1)) ]] ||
  fail "$continuous records were read continuously, but $(find "$tmp/kept" -type f | wc -l) kept in all"
expect_picture "rc" --records "$continuous"
echo "ok   c read and kept $continuous records until a key"
xdotool key c
wait_title 'Continuous acquisition: [0-9]+ record'
xdotool key Escape
wait_title 'Continuous acquisition stopped after [0-9]+ record'
echo "ok   Esc stops continuous acquisition: $title"
close_window
start_window "$bench_window" -- "$saved_record"
expect_picture "" "$saved_record"
echo "ok   a saved record opens as the start picture"
close_window

# A run: c adds its records to the run file, and Page Up, Page Down, Home and End step
# through it, each step the picture the render tool draws for the run reached the same way.
start_window "$bench_window" -- --run "$tmp/run.h5"
xdotool key c
wait_title 'Continuous acquisition: ([4-9]|[1-9][0-9]+) records'
xdotool key space
wait_title 'Continuous acquisition stopped after ([0-9]+) records'
taken=${BASH_REMATCH[1]}
keys=""
for key in Prior Prior Home Next End Prior; do
  xdotool key "$key"
  case $key in
    Prior) keys+="<pgup>" ;; Next) keys+="<pgdn>" ;; Home) keys+="<home>" ;; End) keys+="<end>" ;;
  esac
  expect_picture "$keys" "$tmp/run.h5"
done
wait_title "Record $((taken - 1)) of $taken, read "
echo "ok   stepped through the $taken records c took: $title"
close_window

# Under a file size limit: c stops its run at the first record the file cannot take and
# says how many it keeps, s says why nothing is saved, and the window still closes with 0
# (the library's exit handlers run after the failed writes). The run then holds what c said.
start_window bash -c 'ulimit -f 64 && exec "$@"' limit "$bench_window" -- --run "$tmp/limited.h5"
xdotool key c
wait_title "the run stopped: cannot write $tmp/limited.h5: File too large; its ([0-9]+) records before are kept"
limited=${BASH_REMATCH[1]}
close_window
mkdir "$tmp/limited"
start_window bash -c 'ulimit -f 16 && exec "$@"' limit "$bench_window" -- --save-dir "$tmp/limited"
xdotool key r s
wait_title "Nothing saved: cannot write $tmp/limited/camview-.*\.rec: File too large"
[[ -z $(ls -A "$tmp/limited") ]] || fail "a failed s left files: $(ls -A "$tmp/limited")"
close_window
opened=$("$render" "$tmp/limited.h5" --png /dev/null)
[[ $opened == *"Record $limited of $limited, read "* ]] ||
  fail "the run c stopped does not hold the $limited records it said: $opened"
echo "ok   under a file size limit c kept $limited records, s saved nothing, and the window closed"

# A signal during "c" with --keep-records: SIGINT and SIGTERM close the window as q does;
# SIGHUP (the terminal closed) and SIGQUIT end it at once. None leaves a temporary file.
# (A job started in the background of a script ignores SIGINT and SIGQUIT unless told not to.)
ulimit -c 0
for signal in INT TERM HUP QUIT; do
  rm -rf "$tmp/signalled"
  mkdir "$tmp/signalled"
  start_window env --default-signal=INT,QUIT "$bench_window" -- --keep-records "$tmp/signalled"
  xdotool key c
  wait_title 'Continuous acquisition: ([3-9]|[1-9][0-9]+) records'
  kill -s "$signal" "$camview_pid"
  status=0
  wait "$camview_pid" 2>/dev/null || status=$?
  camview_pid=""
  case $signal in
    INT | TERM) [[ $status -eq 0 ]] || fail "SIG$signal during c: status $status, not 0" ;;
    *) [[ $status -gt 128 ]] || fail "SIG$signal during c: status $status, not ended by it" ;;
  esac
  left=$(find "$tmp/signalled" -name '.*')
  [[ -z $left ]] || fail "SIG$signal during c left temporary files: $left"
  echo "ok   SIG$signal during c leaves no temporary file (status $status)"
done
