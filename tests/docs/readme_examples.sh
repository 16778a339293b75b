#!/bin/bash
# A user's working folder is where camview's files go, never the source tree: every
# camview-render example of the README runs in a scratch folder, and so does
# scripts/run.sh, whose "s" must save there; afterwards the tree's git status is as it was.
# Usage: readme_examples.sh SOURCE_DIR BUILD_DIR   (exit 77: skipped, not a git checkout)
set -u
root=$1
build=$2
readonly skip=77

if ! command -v git >/dev/null || ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "SKIP: the source is not a git checkout"
  exit $skip
fi
tree_status() { git -C "$root" status --porcelain --untracked-files=all; }
before=$(tree_status)

scratch=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# The examples as the README gives them, with the build's render tool for camview-render.
mapfile -t examples < <(awk '/^```/ { in_sh = ($0 == "```sh"); next }
                              in_sh && /^camview-render / { sub(/ +#.*$/, ""); print }' "$root/README.md")
(( ${#examples[@]} > 0 )) || fail "no camview-render example found in the README"
mkdir "$scratch/examples"
for example in "${examples[@]}"; do
  (cd "$scratch/examples" && PATH="$build/headless:$PATH" bash -c "$example" >/dev/null 2>"$scratch/err") ||
    fail "\"$example\" failed: $(cat "$scratch/err")"
  echo "ok   $example"
done
[[ -n $(ls "$scratch/examples") ]] || fail "the examples wrote nothing in their working folder"

# scripts/run.sh from another folder: "s" saves there.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
  [[ -s $scratch/display ]] || fail "Xvfb gave no display number"
  export DISPLAY=":$(head -n1 "$scratch/display")" SDL_VIDEODRIVER=x11
  unset WAYLAND_DISPLAY
  mkdir "$scratch/run"
  (cd "$scratch/run" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    CAMVIEW_BUILD_DIR=$build exec "$root/scripts/run.sh" </dev/null >"$scratch/run.out" 2>&1) &
  app_pid=$!
  window=$(timeout 120 xdotool search --sync --onlyvisible --pid "$app_pid" --name '^camview' | head -n1)
  [[ -n $window ]] || fail "scripts/run.sh showed no window: $(cat "$scratch/run.out")"
  xdotool windowfocus --sync "$window" key s
  for _ in $(seq 100); do
    [[ -n $(find "$scratch/run" -name 'camview-*.png') ]] && break
    sleep 0.1
  done
  xdotool key q
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [[ $status == 0 ]] || fail "camview ended with status $status: $(cat "$scratch/run.out")"
  [[ -n $(find "$scratch/run" -name 'camview-*.png') ]] ||
    fail "\"s\" saved nothing in the folder scripts/run.sh was started from"
  echo "ok   scripts/run.sh saved $(cd "$scratch/run" && echo camview-*) in its working folder"
else
  echo "(scripts/run.sh not tried: no Xvfb or xdotool)"
fi

after=$(tree_status)
[[ $after == "$before" ]] || fail "the source tree changed: $(diff <(echo "$before") <(echo "$after"))"
echo "ok   the source tree is as it was"
