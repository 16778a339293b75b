#!/bin/bash
# camview without a display: exactly the two console lines, no wait for a key that cannot
# come (standard input is not a terminal), exit status 1. Also where SDL would fall back to
# one of its invisible video drivers. Usage: no_display.sh CAMVIEW
set -u
camview=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# check NAME REQUIRED_TEXT [VAR=VALUE...]: runs camview with only those of SDL's variables.
check() {
  local name=$1 required=$2
  shift 2
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" \
    timeout 20 "$camview" </dev/null >"$tmp/out" 2>"$tmp/err" || status=$?
  local out
  out=$(cat "$tmp/out"; printf x)
  out=${out%x}
  local expected=$'^Graphics error: [^\n]+\nPress any key to halt:$'
  if [[ $status -ne 1 ]]; then
    echo "FAIL $name: exit status $status, expected 1"
    failures=$((failures + 1))
  elif ! [[ $out =~ $expected ]]; then
    echo "FAIL $name: standard output was:"
    printf '%s' "$out" | od -c | head -20
    failures=$((failures + 1))
  elif grep -qE 'Sanitizer|runtime error' "$tmp/err"; then
    echo "FAIL $name: memory errors reported:"
    cat "$tmp/err"
    failures=$((failures + 1))
  elif grep -q 'XDG_RUNTIME_DIR' "$tmp/err"; then
    echo "FAIL $name: a library's warning beside the program's own message: $(cat "$tmp/err")"
    failures=$((failures + 1))
  elif [[ -n $required && $out != *"$required"* ]]; then
    echo "FAIL $name: the error text does not say \"$required\": $out"
    failures=$((failures + 1))
  else
    echo "ok   $name: $(head -n1 "$tmp/out")"
  fi
}

check "no display" ""
check "no display, no runtime folder" "" -u XDG_RUNTIME_DIR
check "no display, a runtime folder that has gone" "" XDG_RUNTIME_DIR=/nonexistent
check "offscreen driver" "No display found" SDL_VIDEODRIVER=offscreen
check "dummy driver" "No display found" SDL_VIDEODRIVER=dummy

[[ $failures -eq 0 ]]
