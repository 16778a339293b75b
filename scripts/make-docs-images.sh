#!/usr/bin/env bash
# Regenerates the README's pictures with camview-render on the simulated crate:
#   docs/start-up.png  the picture camview starts with
#   docs/readout.png   the picture after "r", a readout of the simulated recorder
#   docs/run-figure.png, docs/record-figure.png   the report's figures of a run of 64 records
#                      of the drift and of its first record saved with "s", made by the
#                      README's commands and drawn by poppler
# camview-render's simulated noise is the same on every run, so the files only change when
# the program's drawing does. With --check nothing is written: the pictures are made aside
# and the script fails when any differs from the one in docs/.
# Usage: scripts/make-docs-images.sh [--check]   (CAMVIEW_BUILD_DIR picks another build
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
"$root/scripts/install-deps.sh" run
# poppler draws the figures' pictures; h5py sets the run's times.
command -v pdftoppm >/dev/null && /usr/bin/python3 -c "import h5py" 2>/dev/null ||
  "$root/scripts/install-deps.sh" test
jobs=$(nproc)
(( jobs > 4 )) && jobs=4

# A new build folder needs no test libraries; an existing one keeps the choices made for it.
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMVIEW_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target camview-render -j"$jobs" >/dev/null

# Each picture and the keys it is drawn after.
declare -A keys=([start-up.png]="" [readout.png]="r")

made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
stale=()
for picture in "${!keys[@]}"; do
  "$build/headless/camview-render" --scale 1 --keys "${keys[$picture]}" --png "$made/$picture"
  cmp -s "$made/$picture" "$root/docs/$picture" || stale+=("docs/$picture")
done

# The README's figure commands, in a folder of their own, the run's times set to a fixed
# start a second apart so that the figures' titles never change.
render=$build/headless/camview-render
(
  cd "$made"
  "$render" --run drift.h5 --keys c --records 64 --sim-signal drift --sample-interval 250ns \
    --note "bench A, cable 3" >/dev/null
  /usr/bin/python3 -c "
import sys, h5py, numpy as np
with h5py.File(sys.argv[1], 'r+') as f:
    f['read_at'][:] = 1798804800 * 10**9 + np.arange(f['read_at'].shape[0]) * 10**9" drift.h5
  "$render" drift.h5 --report run-figure.pdf --report-axis record
  "$render" drift.h5 --record 1 --keys s >/dev/null
  "$render" camview-*-drift-record1.rec --report record-figure.pdf
)
for figure in record-figure run-figure; do
  pdftoppm -r 60 -png -singlefile "$made/$figure.pdf" "$made/$figure"
  cmp -s "$made/$figure.png" "$root/docs/$figure.png" || stale+=("docs/$figure.png")
done

if (( check )); then
  (( ${#stale[@]} == 0 )) || { echo "Not what the program draws now: ${stale[*]}" >&2; exit 1; }
  echo "The pictures in docs/ are what the program draws"
  exit 0
fi
mkdir -p "$root/docs"
# Only the pictures named here: the folder also holds what "s" saved beside its record.
for picture in "${!keys[@]}" record-figure.png run-figure.png; do
  cp "$made/$picture" "$root/docs/"
done
echo "Wrote the pictures in docs/${stale[*]:+; changed: ${stale[*]}}"
