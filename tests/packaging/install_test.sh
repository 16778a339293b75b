#!/usr/bin/env bash
# cmake --install puts the programs, their manual pages, the desktop entry and its icon in
# place; CPack makes a Debian package of them that lintian passes without an error or a
# warning.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

programs=(camview camview-render)
[[ -x $build/port_hw/camview-hw ]] && programs+=(camview-hw)
desktop=share/applications/camview.desktop
icon=share/pixmaps/$(sed -n 's/^Icon=//p' "$(dirname "$0")/../../packaging/camview.desktop").png
files=("$desktop" "$icon" share/doc/camview/copyright share/doc/camview/changelog.gz
       share/man/man5/camview-files.5.gz)
for program in "${programs[@]}"; do
  files+=("bin/$program" "share/man/man1/$program.1.gz")
done

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in "${files[@]}"; do
  [[ -s $work/prefix/$file ]] || fail "$file not installed"
done
grep -qx 'Exec=camview' "$work/prefix/$desktop"
[[ $(head -c 8 "$work/prefix/$icon" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
  fail "$icon is no PNG"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/camview_*.deb)
contents=$(dpkg-deb -c "$deb")
for file in "${files[@]}"; do
  grep -q " ./usr/$file\$" <<<"$contents" || fail "$file not in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libsdl2 <<<"$depends" || fail "no dependency on SDL2: $depends"
if [[ " ${programs[*]} " == *" camview-hw "* ]]; then
  grep -q libcap-ng <<<"$depends" || fail "no dependency on libcap-ng: $depends"
fi

# No error and no warning from lintian (info tags are left to taste).
report=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $report"
echo "install and package: ok"
