#!/usr/bin/env bash
# camview's window under Xvfb, measured from outside: launch to the first picture (median of
# several launches), key press to changed pixels (median), processor time per redrawing key
# with every thread counted and the idle share taken off, resident memory and threads after
# the keys, and idle: the processor share and the wake-ups a second (every thread's context
# switches, from /proc).
# Then a window that follows a run, and the time from the start of a writer that adds a
# record to it to the window's change.
# Usage: window_figures.sh CAMVIEW WINDOW_PROBE [CAMVIEW_RENDER]   (prints "name value"
# lines; exit 77 when Xvfb or xdotool is missing)
set -euo pipefail
camview=$1
probe=$2
render=${3:-}
launches=9
keys=200
idle_seconds=10

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window figures skipped: no $tool" >&2; exit 77; }
done

tmp=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  if [[ -n $app ]]; then
    kill "$app" 2>/dev/null
    # Not this shell's child (the probe started it): wait for it to go.
    for _ in $(seq 50); do [[ -e /proc/$app ]] || break; sleep 0.05; done
  fi
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Large enough that camview opens its window at twice the picture's size.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
[[ -s $tmp/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY

field() { awk -v name="$1" '$1 == name {print $2}' "$2"; }
# Processor time of every thread in nanoseconds: one clock tick over the idle time would
# already be the whole of the idle goal.
run_ns() { cat "/proc/$1"/task/*/schedstat | awk '{n += $1} END {printf "%d\n", n}'; }
# A thread that sleeps until it is woken switches out once a wake-up, by choice or not.
switches() { cat "/proc/$1"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }

launch_times=()
for n in $(seq "$launches"); do
  "$probe" launch "$camview" </dev/null >"$tmp/launch"
  app=$(field pid "$tmp/launch")
  launch_times+=("$(field launch_to_picture_ms "$tmp/launch")")
  if (( n < launches )); then
    kill "$app"
    for _ in $(seq 50); do [[ -e /proc/$app ]] || break; sleep 0.05; done
    app=""
  fi
done
window=$(field window "$tmp/launch")
xdotool windowfocus --sync "$window" 2>/dev/null || true

"$probe" keys "$window" "$app" "$keys" >"$tmp/keys"
sleep 1
idle_before=$(run_ns "$app")
switches_before=$(switches "$app")
sleep "$idle_seconds"
idle_after=$(run_ns "$app")
switches_after=$(switches "$app")
status=/proc/$app/status

awk -v hz="$(getconf CLK_TCK)" -v keys="$keys" -v idle_s="$idle_seconds" \
  -v idle_ns=$((idle_after - idle_before)) -v idle_switches=$((switches_after - switches_before)) -v busy_t="$(field busy_ticks "$tmp/keys")" \
  -v busy_s="$(field busy_seconds "$tmp/keys")" -v latency="$(field key_to_pixels_median_ms "$tmp/keys")" \
  -v rss="$(awk '/^VmRSS/ {print $2}' "$status")" -v threads="$(awk '/^Threads/ {print $2}' "$status")" \
  -v launch="$(printf '%s\n' "${launch_times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')" \
  'BEGIN {
     idle_share = idle_ns / 1e9 / idle_s
     cpu_ms = (busy_t / hz - idle_share * busy_s) / keys * 1000
     printf "window_cpu_per_key_ms %.2f\n", cpu_ms
     printf "window_key_to_pixels_median_ms %.2f\n", latency
     printf "window_launch_to_picture_median_ms %.1f\n", launch
     printf "window_resident_mib %.1f\n", rss / 1024
     printf "window_threads %d\n", threads
     printf "window_idle_cpu_percent %.3f\n", 100 * idle_share
     printf "window_idle_wakeups_per_s %.1f\n", idle_switches / idle_s
   }'

# Following: a window on a run that the render tool adds one record to at a time.
if [[ -n $render ]]; then
  kill "$app"
  for _ in $(seq 50); do [[ -e /proc/$app ]] || break; sleep 0.05; done
  app=""
  "$render" --run "$tmp/followed.h5" --keys r >/dev/null
  "$probe" launch "$camview" --follow "$tmp/followed.h5" </dev/null >"$tmp/launch"
  app=$(field pid "$tmp/launch")
  "$probe" follow "$(field window "$tmp/launch")" 20 "$render" --run "$tmp/followed.h5" --append \
    --keys r --sim-signal drift
fi
