#!/usr/bin/env bash
# Rewrites the render tool's golden traces from the current build, for a change to the
# picture that is meant: review the result with `git diff tests/render/golden`.
# Usage: tests/render/update-goldens.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target camview-render
CAMVIEW_UPDATE_GOLDENS=1 tests/render/render_cli_test.sh "$build/headless/camview-render" \
  tests/render/golden | grep '^rewrote'
