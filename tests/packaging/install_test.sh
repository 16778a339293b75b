#!/usr/bin/env bash
# cmake --install puts the programs, their manual pages, the desktop entry, its icons and the
# type of record files in place, where a desktop looks for them; CPack makes a Debian package
# of them that lintian passes without an error, a warning or, from a build with the
# distribution's hardening (a sanitized one has none), a hardening tag.
# Usage: install_test.sh BUILD_DIR HARDENED(ON|OFF)
set -euo pipefail
build=$1
hardened=$2
packaging=$(dirname "$0")/../../packaging
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

programs=(camview camview-render)
[[ -x $build/port_hw/camview-hw ]] && programs+=(camview-hw)
[[ -x $build/serve/camview-serve ]] && programs+=(camview-serve)
programs+=(camview-crated)
desktop=share/applications/camview.desktop
icon_name=$(sed -n 's/^Icon=//p' "$packaging/camview.desktop")
icon_sizes=(48 128 256)
files=("$desktop" share/mime/packages/camview.xml "share/icons/hicolor/scalable/apps/$icon_name.svg"
       share/doc/camview/copyright share/doc/camview/changelog.gz share/man/man5/camview-files.5.gz)
for size in "${icon_sizes[@]}"; do
  files+=("share/icons/hicolor/${size}x$size/apps/$icon_name.png")
done
for program in "${programs[@]}"; do
  files+=("bin/$program" "share/man/man1/$program.1.gz")
done
# The Python package, where the build has it, where Debian's python3 looks below the prefix.
python_dir=lib/python3/dist-packages/camview
python_module=$(cd "$build/python/camview" 2>/dev/null && ls _camview*.so 2>/dev/null || true)
if [[ -n $python_module ]]; then
  files+=("$python_dir/__init__.py" "$python_dir/dask.py" "$python_dir/$python_module")
fi

# A user's own install, as the README gives it.
prefix=$work/home/.local
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
for file in "${files[@]}"; do
  [[ -s $prefix/$file ]] || fail "$file not installed"
done
grep -qx 'Exec=camview %f' "$prefix/$desktop" || fail "the desktop entry does not pass the file on"
# The window's crate client, a module of its own, is found where it was installed.
crate_status=0
crate_said=$(env -u DISPLAY "$prefix/bin/camview" --crate 127.0.0.1:1 2>&1 </dev/null) || crate_status=$?
[[ $crate_status -eq 7 && $crate_said == *"the crate at 127.0.0.1:1: no server answered"* ]] ||
  fail "the installed camview --crate gave status $crate_status: $crate_said"
if [[ -n $python_module ]]; then
  amplitude=$(cd "$work" && PYTHONPATH=$prefix/lib/python3/dist-packages /usr/bin/python3 -c \
    'import camview; print(camview.__file__, camview.bars([2048 + 200] * 4096)[0])') ||
    fail "the installed Python module does not import"
  [[ $amplitude == "$prefix/$python_dir/__init__.py 2.0"* ]] || fail "the installed module gives $amplitude"
fi
for size in "${icon_sizes[@]}"; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/$icon_name.png
  # The signature, then the header's width and height.
  header=$(head -c 24 "$icon" | od -An -tx1 | tr -d ' \n')
  [[ ${header:0:16} == 89504e470d0a1a0a ]] || fail "$icon is no PNG"
  [[ $((16#${header:32:8})) == "$size" && $((16#${header:40:8})) == "$size" ]] ||
    fail "$icon is not $size x $size pixels"
done
page=$(zcat "$prefix/share/man/man1/camview.1.gz")
grep -q '^\.TS' <<<"$page" && grep -q '^\.SH FILES' <<<"$page" ||
  fail "camview's manual page has no table of the keys or no FILES"
svg=$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg
grep -Eq '<svg [^>]*width="([0-9]+)" height="\1"' "$svg" || fail "$svg is not square"

# The record type: by its name and, under any name, by its first line; camview opens it.
type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$packaging/camview-record.xml")
grep -qx "MimeType=$type;" "$prefix/$desktop" || fail "the desktop entry does not take $type"
[[ -s $prefix/share/mime/mime.cache ]] || fail "the install did not bring the MIME database up to date"
mkdir "$work/kept"
"$build/headless/camview-render" --keys r --keep-records "$work/kept" >/dev/null
record=$(ls "$work"/kept/*.rec)
cp "$record" "$work/unnamed"
if command -v gio >/dev/null; then
  for file in "$record" "$work/unnamed"; do
    found=$(XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$work/none gio info -a standard::content-type "$file" |
              sed -n 's/^ *standard::content-type: //p')
    [[ $found == "$type" ]] || fail "$(basename "$file") is taken for $found, not $type"
  done
else
  echo "(the record type not looked up: no gio)"
fi

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/camview_*.deb)
contents=$(dpkg-deb -c "$deb")
for file in "${files[@]}"; do
  grep -q " ./usr/$file\$" <<<"$contents" || fail "$file not in the package"
done
grep -q 'mime/mime.cache' <<<"$contents" && fail "the package holds a MIME database of its own"
# The description names every program the package holds, and the module when it holds it.
description=$(dpkg-deb -f "$deb" Description)
for program in "${programs[@]}"; do
  grep -q "\* $program," <<<"$description" || fail "the description leaves out $program"
done
if [[ -n $python_module ]]; then
  grep -q "Python module camview" <<<"$description" || fail "the description leaves out the module"
fi
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libsdl2 <<<"$depends" || fail "no dependency on SDL2: $depends"
if [[ -n $python_module ]]; then
  grep -q python3-numpy <<<"$depends" || fail "no dependency on numpy: $depends"
fi
if [[ " ${programs[*]} " == *" camview-hw "* ]]; then
  grep -q libcap-ng <<<"$depends" || fail "no dependency on libcap-ng: $depends"
fi

# No error and no warning from lintian, and none of its hardening tags (which are info
# tags); other info tags are left to taste.
report=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) || fail "lintian: $report"
if [[ $hardened == ON ]] && grep -q 'hardening-' <<<"$report"; then
  fail "lintian: $(grep 'hardening-' <<<"$report")"
fi
echo "install and package: ok"
