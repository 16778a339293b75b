#!/usr/bin/env bash
# Installs the Debian packages camview needs to build, run and test, when they are missing.
# Usage: scripts/install-deps.sh [run|test]   (test adds what the tests need, the commands they
# call among it: `ip` for the server's network namespace, `git` for the README's examples)
set -euo pipefail

run_packages=(build-essential cmake pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev libcairo2-dev
              libcap-ng-dev help2man console-setup-linux libhdf5-dev libdeflate-dev libmicrohttpd-dev
              pybind11-dev python3-dev python3-numpy python3-pandas libgrpc++-dev libprotobuf-dev
              protobuf-compiler protobuf-compiler-grpc)
test_packages=(googletest libgtest-dev libgmock-dev libexpat1-dev libbenchmark-dev clang libclang-rt-dev
               xvfb xdotool libxdamage-dev libxtst-dev imagemagick x11-utils python3 python3-numpy
               python3-pandas python3-h5py hdf5-tools time poppler-utils librsvg2-bin chromium lintian
               libglib2.0-bin shared-mime-info python3-pytest python3-dask python3-distributed
               libsimde-dev iproute2 util-linux e2fsprogs mount openssl nftables vde2
               vde-wirefilter libxml2-utils git groff-base)

packages=("${run_packages[@]}")
if [[ "${1:-run}" == test ]]; then
  packages+=("${test_packages[@]}")
  # The browser tests of camview-serve take puppeteer-core from npm. A Node.js from elsewhere
  # that brings its own npm is used as it is.
  command -v npm >/dev/null || packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
