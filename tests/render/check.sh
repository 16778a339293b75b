# Sourced by the render tool's test scripts: check NAME COMMAND... counts the command as a
# pass when it succeeds and names it when it fails.
failures=0
passes=0

check() {
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAILED: $name"
    failures=$((failures + 1))
  fi
}
