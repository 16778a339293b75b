#!/usr/bin/env bash
# Regenerates the README's pictures with camview-render on the simulated crate:
#   docs/start-up.png  the picture camview starts with
#   docs/readout.png   the picture after "r", a readout of the simulated recorder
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
if (( check )); then
  (( ${#stale[@]} == 0 )) || { echo "Not what the program draws now: ${stale[*]}" >&2; exit 1; }
  echo "The pictures in docs/ are what the program draws"
  exit 0
fi
mkdir -p "$root/docs"
cp "$made"/*.png "$root/docs/"
echo "Wrote the pictures in docs/${stale[*]:+; changed: ${stale[*]}}"
