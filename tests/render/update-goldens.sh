#!/usr/bin/env bash
# Rewrites the render tool's golden traces and pictures, and the report figures' goldens,
# from the current build, for a change to the picture that is meant: review the result with
# `git diff tests/render/golden tests/report/golden`.
# The test itself never writes them.
# Usage: tests/render/update-goldens.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target camview-render run_figure_writer png_compare
# shellcheck source=goldens.sh
source tests/render/goldens.sh
for name in $(golden_names); do
  make_golden "$build/headless/camview-render" "$name" "tests/render/golden/$name"
  echo "rewrote tests/render/golden/$name"
done
# The report's figures, as poppler and librsvg draw them.
tests/report/figure_goldens.sh --update "$build/headless/camview-render" \
  "$build/tests/report/run_figure_writer" "$build/tests/render/png_compare" tests/report/golden \
  "$build/tests/report/figure-golden-mismatch"
