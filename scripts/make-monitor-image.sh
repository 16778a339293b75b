#!/usr/bin/env bash
# Regenerates the README's picture of the window as a run monitor, docs/run-monitor.png: the
# camview window on a virtual X display, at its own size, showing record 12 of a run whose
# records were read at known times (tools/make_timed_run.cpp), with the status strip under
# the picture. The run's times and records are the same on every machine, so the picture
# only changes when the window's drawing does. With --check nothing is written: the window
# is shown and photographed aside, and the script fails when it differs from docs/.
# Usage: scripts/make-monitor-image.sh [--check]   (CAMVIEW_BUILD_DIR picks another build
# folder than build/ beside this script's folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CAMVIEW_BUILD_DIR:-$root/build}
check=0
case ${1:-} in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
# The virtual display, the photograph and its comparison are the tests' tools.
"$root/scripts/install-deps.sh" test
jobs=$(nproc)
(( jobs > 4 )) && jobs=4
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMVIEW_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target camview make_timed_run -j"$jobs" >/dev/null

made=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$made"
}
trap cleanup EXIT

# 20 records 100 ms apart, the 12th half a second late, each 4096 samples of 250 ns.
"$build/runs/make_timed_run" "$made/run.h5" 20 100000 250 12:500

# A screen too small for the doubled window: the window at the picture's own size.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$made/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $made/display ]] && break; sleep 0.1; done
[[ -s $made/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$made/display")"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11

(cd "$made" && exec "$build/sdl_window/camview" run.h5 --record 12 </dev/null >/dev/null 2>&1) &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" --name '^camview' | head -n1)
[[ -n $window ]] || { echo "no camview window appeared" >&2; exit 1; }
# The window once it stands still: two photographs in a row the same.
shot="$made/run-monitor.png"
for _ in $(seq 100); do
  import -window "$window" "png:$made/a.png" 2>/dev/null || continue
  sleep 0.2
  import -window "$window" "png:$made/b.png" 2>/dev/null || continue
  if [[ $(compare -metric AE "$made/a.png" "$made/b.png" null: 2>&1) == 0 ]]; then
    convert "$made/b.png" -strip "png24:$shot"
    break
  fi
done
[[ -f $shot ]] || { echo "the window never stood still" >&2; exit 1; }

picture="$root/docs/run-monitor.png"
if (( check )); then
  difference=$(compare -metric AE "$shot" "$picture" null: 2>&1) || true
  [[ $difference == 0 ]] ||
    { echo "Not what the window shows now: docs/run-monitor.png ($difference pixels differ)" >&2; exit 1; }
  echo "docs/run-monitor.png is what the window shows"
  exit 0
fi
cp "$shot" "$picture"
echo "Wrote docs/run-monitor.png"
