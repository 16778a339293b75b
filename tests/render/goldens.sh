# Sourced by the render tool's golden test and by update-goldens.sh: the goldens that
# goldens.txt lists, and how each is made.
goldens_list="$(dirname "${BASH_SOURCE[0]}")/goldens.txt"

# golden_names: the name of every golden, one a line.
golden_names() {
  awk '!/^#/ && NF { print $1 }' "$goldens_list"
}

# make_golden RENDER NAME FILE: runs RENDER as goldens.txt says for NAME, the picture or
# trace going to FILE.
make_golden() {
  local render=$1 name=$2 file=$3 line
  line=$(awk -v name="$name" '!/^#/ && $1 == name' "$goldens_list")
  local -a args
  read -r -a args <<<"$line"
  local output=--trace
  [[ $name == *.png ]] && output=--png
  "$render" "${args[@]:1}" "$output" "$file" >/dev/null
}
