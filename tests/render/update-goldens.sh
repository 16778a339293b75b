#!/usr/bin/env bash
# Rewrites the render tool's golden traces and pictures from the current build, for a
# change to the picture that is meant: review the result with `git diff tests/render/golden`.
# The test itself never writes them.
# Usage: tests/render/update-goldens.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target camview-render
# shellcheck source=goldens.sh
source tests/render/goldens.sh
for name in $(golden_names); do
  make_golden "$build/headless/camview-render" "$name" "tests/render/golden/$name"
  echo "rewrote tests/render/golden/$name"
done
