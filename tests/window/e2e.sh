#!/bin/bash
# camview in a real window on a virtual X display, driven by synthetic key presses and mouse
# gestures: after each step the window must show exactly the picture that camview-render
# computes for the same key bytes. Closing the window must end camview with status 0.
# Readouts run in the same window program on a bench with the render tool's fixed noise.
# Usage: e2e.sh CAMVIEW CAMVIEW_RENDER REQUEST_CLOSE BENCH_WINDOW STRIP_PICTURE MAKE_TIMED_RUN
#   (exit 77: skipped)
set -u
camview=$1
render=${2:-}
request_close=${3:-}
bench_window=${4:-}
strip_picture=${5:-}
make_timed_run=${6:-}
readonly skip=77

for tool in Xvfb xdotool import compare convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit $skip
  fi
done
if [[ -z $render || -z $request_close || -z $bench_window || -z $strip_picture || -z $make_timed_run ]]; then
  echo "SKIP: camview-render, request_close, bench_window, strip_picture or make_timed_run was not built"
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
# The window's size (WIDTHxHEIGHT): the picture is expected at the largest whole scale that
# fits (here always 1), centred on black together with the status strip under it where there
# is room for both; the window opens at the picture's size and the strip's.
readonly default_frame=640x536
frame=$default_frame

# picture_place: "LEFT TOP" of the picture in a window of the frame's size.
picture_place() {
  local w=${frame%x*} h=${frame#*x}
  local scale=$((w / 640 < h / 480 ? w / 640 : h / 480))
  local top=$(((h - 480 * scale) / 2))
  ((h >= 536 * scale)) && top=$(((h - 536 * scale) / 2))
  echo "$(((w - 640 * scale) / 2)) $top"
}
# masked_strip SHOT OUT: the shot with the band under the picture blacked out, where the
# status strip lies; fails when that band is all black (the strip is missing).
masked_strip() {
  local w=${frame%x*} h=${frame#*x} left top
  read -r left top < <(picture_place)
  local bottom=$((top + 480))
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
  local left top
  read -r left top < <(picture_place)
  convert -size "$frame" xc:black "$expected" -geometry "+$left+$top" -composite "$expected" ||
    fail "could not frame the expected picture"
  local deadline=$((SECONDS + 40)) difference="no screenshot"
  rm -f "$last"
  while ((SECONDS < deadline)); do
    if import -window "$window" "png:$shot" 2>/dev/null; then
      # Judge a picture only once it stands still: two screenshots in a row the same.
      if [[ -f $last ]] && compare -metric AE "$shot" "$last" null: 2>/dev/null; then
        local judged="$tmp/masked$step.png"
        masked_strip "$shot" "$judged" || judged=""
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

# strip_band_shows EXPECTED_PPM TOP HEIGHT: within 40 s, the band of the status strip from
# TOP, HEIGHT rows high, at the window's own size, is that band of EXPECTED_PPM (a whole strip
# strip_picture painted); else $difference says by how many pixels it differs.
strip_band_shows() {
  local band="640x$3+0+$2" want="$tmp/want$step.png" shot="$tmp/shot$step.png"
  local seen="$tmp/band$step.png"
  convert "$1" -crop "$band" +repage "$want" || fail "could not cut the expected strip"
  local deadline=$((SECONDS + 40))
  difference="no screenshot"
  while ((SECONDS < deadline)); do
    if import -window "$window" "png:$shot" 2>/dev/null &&
      convert "$shot" -crop "640x$3+0+$((480 + $2))" +repage "$seen" 2>/dev/null; then
      difference=$(compare -metric AE "$seen" "$want" null: 2>&1)
      [[ ${difference%% *} == 0 ]] && return 0
    fi
    sleep 0.2
  done
  return 1
}

# expect_strip LINE...: the status strip under the picture, at the window's own size, shows
# these lines and nothing else.
expect_strip() {
  step=$((step + 1))
  local expected="$tmp/strip$step.ppm"
  "$strip_picture" "$expected" "$@" || fail "could not paint the expected strip"
  strip_band_shows "$expected" 0 56 ||
    fail "the status strip does not show \"$*\": it differs in ${difference%% *} pixels"
  echo "ok   the strip shows: $2 | ${3:-}"
}

# expect_strip_line N TEXT: line N (1 to 3) of the status strip, at the window's own size,
# shows TEXT, whatever the other lines show; line 4 is how the last command ended, on the
# strip's last two lines.
expect_strip_line() {
  step=$((step + 1))
  local lines=("" "" "" "") height=8 expected="$tmp/strip$step.ppm"
  lines[$1 - 1]=$2
  (($1 == 4)) && height=18
  "$strip_picture" "$expected" "${lines[@]}" || fail "could not paint the expected strip"
  strip_band_shows "$expected" $((4 + ($1 - 1) * 10)) "$height" ||
    fail "the status strip's line $1 does not show \"$2\": it differs in ${difference%% *} pixels"
  echo "ok   the strip's line $1 shows: $2"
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
# black with the status strip under it, and a redraw changes only the picture.
frame=1000x700
xdotool windowsize --sync "$window" 1000 700 || fail "could not resize the window"
expect_picture "$typed"
xdotool key Up
typed+="<up>"
expect_picture "$typed"
frame=$default_frame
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
# The strip names the record file while its record is shown.
saved_at=$(sed -n 's/^# read: //p' "$saved_record")
expect_strip "simulated bench $saved_at   bars 8.333 mV/pixel" "command loop   $(basename "$saved_record")"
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

# --records and --duration bound c in the window, and a key still stops it sooner.
start_window "$bench_window" -- --records 5
xdotool key c
wait_title 'Continuous acquisition stopped after 5 records'
expect_picture "c" --records 5
echo "ok   --records 5: c stopped by itself after 5 records"
close_window
start_window "$bench_window" -- --duration 1s
started=$(date +%s%N)
xdotool key c
wait_title 'Continuous acquisition stopped after ([0-9]+) records'
taken=${BASH_REMATCH[1]}
ran_ms=$((($(date +%s%N) - started) / 1000000))
((ran_ms >= 1000)) || fail "--duration 1s: c stopped after $ran_ms ms"
expect_picture "c" --records "$taken"
echo "ok   --duration 1s: c stopped by itself after $taken records"
# Why c ended stays in the strip until the next command, which was to keep nothing.
expect_strip_line 4 "c ended: --duration 1 s reached; nothing was kept (no --run)"
xdotool key Up
expect_strip_line 4 ""
# h: the keys the old help picture leaves out, in the strip until the next key.
xdotool key h
expect_strip_line 4 "more keys: c takes records, s saves, v start view, h this; with a run: PgUp PgDn Home End step, digits Enter go to, - + 100 back/on, f follows"
close_window
start_window "$bench_window" -- --records 100000000 --duration 10min
xdotool key c
wait_title 'Continuous acquisition: ([3-9]|[1-9][0-9]+) records'
expect_strip_line 2 "taking records   nothing is kept (no --run)"
xdotool key space
wait_title 'Continuous acquisition stopped after ([0-9]+) records'
echo "ok   a key stops a bounded c sooner: $title"
expect_strip_line 4 "c ended: a key stopped it; nothing was kept (no --run)"
close_window
# A run on a full disk: the failure's words stay in the strip after the next key, which
# the title loses, and c's count says how many of its records were kept.
if [[ $(id -u) -eq 0 ]] && mkdir -p "$tmp/disk" && mount -t tmpfs -o size=3m tmpfs "$tmp/disk" 2>/dev/null; then
  start_window "$bench_window" -- --run "$tmp/disk/full.h5"
  xdotool key c
  wait_title 'Continuous acquisition stopped after ([0-9]+) records, ([0-9]+) of them kept'
  kept=${BASH_REMATCH[2]}
  expect_strip_line 4 "c ended: the run stopped: cannot write $tmp/disk/full.h5: No space left on device; its $kept records before are kept"
  close_window
  umount "$tmp/disk"
else
  echo "SKIPPED: a full disk needs root and tmpfs"
  not_tried="a full disk"
fi

# The run monitor at the window's own size, for a run read at known times: 20 records
# 100 ms apart, record 12 half a second late, each covering 4096 samples of 250 ns. Its
# facts: 2.4 s from the first record's start to the last reading, 19 gaps of 98.976 ms and
# one of 598.976 ms, dead 99.1 % of the time; 9 records in the last second, 8 intervals in
# 0.8 s. A mode's key changes the mode and leaves the rest.
"$make_timed_run" "$tmp/timed.h5" 20 100000 250 12:500 || fail "could not make the timed run"
facts="run: 20 records in 2.4 s   10 records/s   dead 99.1 %, largest gap 599 ms"
record_line() { echo "simulated bench 2026-12-22T14:00:0$1Z   bars 8.333 mV/pixel   250 ns/sample"; }
start_window "$camview" "$tmp/timed.h5"
expect_picture "" "$tmp/timed.h5"
expect_strip "$(record_line 2.400)" "command loop   timed.h5   record 20 of 20" "$facts"
xdotool key x Right
expect_strip "$(record_line 2.400)" "rotation about X   timed.h5   record 20 of 20" "$facts"
xdotool key m
expect_strip "$(record_line 2.400)" "panning   timed.h5   record 20 of 20" "$facts"
xdotool key p
keys="x<right>mp"
expect_picture "$keys" "$tmp/timed.h5"
# A record typed as a number, then Enter; 100 back and on, cut at the run's ends; the view
# put back as it was at start.
xdotool type 7
expect_strip "$(record_line 2.400)" "command loop   timed.h5   record 20 of 20   go to record 7_" "$facts"
xdotool key Return
keys+="7<enter>"
expect_picture "$keys" "$tmp/timed.h5"
expect_strip "$(record_line 0.600)" "command loop   timed.h5   record 7 of 20" "$facts"
xdotool type v
keys+="v"
expect_picture "$keys" "$tmp/timed.h5"
xdotool type +
keys+="+"
expect_picture "$keys" "$tmp/timed.h5"
expect_strip "$(record_line 2.400)" "command loop   timed.h5   record 20 of 20" "$facts"
xdotool type -
keys+="-"
expect_picture "$keys" "$tmp/timed.h5"
expect_strip "$(record_line 0.000)" "command loop   timed.h5   record 1 of 20" "$facts"
close_window

# Following: a window on a run that the render tool adds to shows each newest record as it
# lands, the render tool's own picture of it, until a key steps; a followed run that nothing
# writes leaves the window asleep.
"$render" --run "$tmp/live.h5" --keys r --sim-signal drift --sim-seed 1 >/dev/null ||
  fail "the render tool could not begin the run"
start_window "$camview" --follow "$tmp/live.h5"
for seed in 2 3; do
  "$render" --run "$tmp/live.h5" --append --keys r --sim-signal drift --sim-seed "$seed" >/dev/null ||
    fail "the render tool could not add to the run"
  expect_picture "" "$tmp/live.h5"
done
"$render" --run "$tmp/live.h5" --append --keys c --records 300 --sim-signal drift --sim-seed 4 >/dev/null ||
  fail "the render tool could not add a continuous run"
expect_picture "" "$tmp/live.h5"
echo "ok   following shows the newest record as the render tool adds it"
# The title follows what is shown, not the record the window said last.
wait_title '^camview - Record 303 of 303, read '
echo "ok   the follower's title names the newest record: $title"
# Asleep: every thread's context switches over 5 s, once the picture stands still.
switches() { cat "/proc/$camview_pid"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
before=$(switches)
sleep 5
woken=$(($(switches) - before))
((woken == 0)) || fail "a followed run that nothing writes woke the window $woken times in 5 s"
echo "ok   a followed run that nothing writes leaves the window asleep"
xdotool key Home
expect_picture "<home>" "$tmp/live.h5"
"$render" --run "$tmp/live.h5" --append --keys r --sim-signal drift --sim-seed 5 >/dev/null ||
  fail "the render tool could not add to the run"
# Home ended following: the window stays on record 1 (a follower would show record 304).
expect_picture "<home>" "$tmp/live.h5"
echo "ok   a step ends following"
close_window

# A followed run renamed: the window follows the file it opened, under its new name too, and
# says so in the strip; a run begun anew under the old name is followed from then on.
"$render" --run "$tmp/named.h5" --keys r --sim-signal drift --sim-seed 1 >/dev/null ||
  fail "the render tool could not begin the run"
start_window "$camview" --follow "$tmp/named.h5"
expect_picture "" "$tmp/named.h5"
mv "$tmp/named.h5" "$tmp/moved.h5"
expect_strip_line 4 "named.h5 was renamed: still following the run it named"
"$render" --run "$tmp/moved.h5" --append --keys r --sim-signal drift --sim-seed 2 >/dev/null ||
  fail "the render tool could not add to the renamed run"
expect_picture "" "$tmp/moved.h5"
expect_strip_line 4 "named.h5 was renamed: still following the run it named"
echo "ok   a renamed run is followed on, and the strip says it was renamed"
"$render" --run "$tmp/named.h5" --keys r --sim-signal drift --sim-seed 3 >/dev/null ||
  fail "the render tool could not begin a run under the old name"
expect_strip_line 4 "named.h5 is a new run: following it"
expect_picture "" "$tmp/named.h5"
echo "ok   a run begun under the name is followed, and the strip says so"
close_window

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

# A part that could not be tried makes the whole say it skipped (in CI, a failure).
if [[ -n ${not_tried:-} ]]; then
  echo "SKIPPED: $not_tried was not tried"
  exit 77
fi
