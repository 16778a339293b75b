#!/usr/bin/env bash
# cmake --install puts the programs and the desktop entry in place; CPack makes a Debian
# package of them.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/camview bin/camview-render share/applications/camview.desktop; do
  [[ -e $work/prefix/$file ]] || { echo "FAILED: $file not installed"; exit 1; }
done
grep -qx 'Exec=camview' "$work/prefix/share/applications/camview.desktop"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/camview_*.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/camview ./usr/bin/camview-render ./usr/share/applications/camview.desktop; do
  grep -q " $file\$" <<<"$contents" || { echo "FAILED: $file not in the package"; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q libsdl2
echo "install and package: ok"
