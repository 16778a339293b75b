#!/usr/bin/env bash
# The report's figures against their goldens, as pixels: a record's figure and a run's, each
# as PDF through poppler (pdftoppm) and as SVG through librsvg (rsvg-convert), at 72 pixels
# an inch. A mismatch leaves the picture made and a picture of the difference (the golden
# faded, every pixel that differs in red) in MISMATCH_DIR. With --update the goldens are
# rewritten instead, for a change to a figure that is meant: review them with git diff.
# The record is the render tool's readout (its seed is fixed) with its time set to a fixed
# one; the run is run_figure_writer's synthetic run.
# Usage: figure_goldens.sh [--update] RENDER RUN_FIGURE_WRITER PNG_COMPARE GOLDEN_DIR MISMATCH_DIR
#        (exit 77: skipped, poppler or librsvg is missing)
set -u
update=0
if [[ ${1:-} == --update ]]; then update=1; shift; fi
render=$1 writer=$2 compare=$3 golden=$4 mismatch=$5
if ! command -v pdftoppm >/dev/null || ! command -v rsvg-convert >/dev/null; then
  echo "SKIP: poppler-utils or librsvg2-bin is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0 failures=0

# The fixed record: a readout of the simulated bench, read at a time that never changes.
mkdir "$work/kept"
"$render" --keys r --sample-interval 250ns --note "bench A, cable 3" --keep-records "$work/kept" \
  >/dev/null || exit 1
sed 's/^# read: .*/# read: 2027-01-01T12:00:00.000Z/' "$work"/kept/*.rec >"$work/record.rec"

make_figures() {
  "$render" "$work/record.rec" --report "$work/record.pdf" &&
    "$render" "$work/record.rec" --report "$work/record.svg" &&
    "$writer" "$work/run.pdf" seconds && "$writer" "$work/run.svg" seconds
}
make_figures || { echo "FAILED: the figures could not be made"; exit 1; }

# pixels NAME.EXT OUT.png: the figure as poppler or librsvg draws it.
pixels() {
  case $1 in
    *.pdf) pdftoppm -r 72 -png -singlefile "$1" "${2%.png}" ;;
    *.svg) rsvg-convert --dpi-x 72 --dpi-y 72 -o "$2" "$1" ;;
  esac
}

mkdir -p "$mismatch"
for figure in record.pdf record.svg run.pdf run.svg; do
  name="${figure%.*}-${figure##*.}.png"
  pixels "$work/$figure" "$work/$name" || { echo "FAILED: $figure not drawn"; failures=$((failures + 1)); continue; }
  if (( update )); then
    cp "$work/$name" "$golden/$name"
    echo "rewrote $golden/$name"
    continue
  fi
  if "$compare" "$golden/$name" "$work/$name" "$mismatch/${name%.png}-difference.png"; then
    passes=$((passes + 1))
  else
    cp "$work/$name" "$mismatch/$name"
    cp "$work/$figure" "$mismatch/$figure"
    echo "FAILED: $figure is not its golden $name (see $mismatch)"
    failures=$((failures + 1))
  fi
done
(( update )) && exit 0
echo "$passes passed, $failures failed"
test "$failures" -eq 0
