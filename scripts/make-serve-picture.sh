#!/usr/bin/env bash
# Remakes the README's picture of camview-serve's run page, docs/serve-run-page.png: a run of
# the simulated drift served and opened in Debian's chromium, headless, by the browser test
# (tests/serve/serve_in_browser.js), which also checks the picture on every test run: the
# chart in it must be the render tool's picture of the record the page shows.
# Usage: scripts/make-serve-picture.sh   (CAMVIEW_BUILD_DIR picks another build folder than
# build/ beside this script's folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CAMVIEW_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" test
jobs=$(nproc)
(( jobs > 4 )) && jobs=4
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMVIEW_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target camview-serve camview-render -j"$jobs" >/dev/null
node_folder=$build/tests/serve/node
"$root/tests/serve/install_node_modules.sh" "$root/tests/serve" "$node_folder"
node "$root/tests/serve/serve_in_browser.js" "$build/serve/camview-serve" \
  "$build/headless/camview-render" "$node_folder/node_modules" "$root/docs/serve-run-page.png" --write
echo "Wrote docs/serve-run-page.png"
