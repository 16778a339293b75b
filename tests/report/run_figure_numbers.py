#!/usr/bin/env python3
"""A run's figure says the numbers of the run it was drawn from: runs of amplitudes worked out
beforehand (run_figure_writer's "known" runs) are drawn as SVG, and the figure's own words
and pictures are read back: the full record's colour bar numbered at its ends with the
range of its data, the value of a column read off its heat map through the colour bar, the
record axis's numbers, the mean panel's scale, and the title and the subtitle.

Usage: run_figure_numbers.py RUN_FIGURE_WRITER
"""

import base64
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "svg"))
from png_pixels import read_png  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}href"

failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(name)
        print(f"FAILED: {name} {detail}")


class Figure:
    """The texts, images and placed images of one of the figures' SVGs."""

    def __init__(self, path, workdir):
        root = ET.parse(path).getroot()
        self.texts = [(float(t.get("x")), float(t.get("y")), t.text or "")
                      for t in root.iter(SVG + "text")]
        images = {}
        for number, image in enumerate(root.iter(SVG + "image")):
            png = os.path.join(workdir, f"image{number}.png")
            with open(png, "wb") as out:
                out.write(base64.b64decode(image.get(XLINK).split(",", 1)[1]))
            images[image.get("id")] = read_png(png)
        # Each image as drawn: its picture and its page place, x = e + a * px, y = f + d * py.
        self.placed = []
        for use in root.iter(SVG + "use"):
            ref = use.get(XLINK, "")[1:]
            matrix = re.match(r"matrix\(([^)]*)\)", use.get("transform", ""))
            if ref in images and matrix:
                a, _, _, d, e, f = (float(v) for v in matrix.group(1).split(","))
                self.placed.append((images[ref], a, d, e, f))

    def numbers_in(self, left, right, top, bottom):
        found = []
        for x, y, text in self.texts:
            if left <= x <= right and top <= y <= bottom:
                try:
                    found.append((x, y, float(text)))
                except ValueError:
                    pass
        return found

    def text_starting(self, prefix):
        return next((t for _, _, t in self.texts if t.startswith(prefix)), None)


def full_record_parts(figure):
    """The full record's heat map (the last map, under all the others) and its colour bar."""
    maps = [p for p in figure.placed if p[0].height == 1 and p[0].width > 1]
    bars = [p for p in figure.placed if p[0].width == 1]
    return maps[-1], bars[-1]


def bar_ends(figure, bar):
    picture, a, d, e, f = bar
    numbers = figure.numbers_in(e + a, e + a + 40, f - 6, f + d * picture.height + 6)
    numbers.sort(key=lambda n: n[1])
    return (numbers[-1][2], numbers[0][2]) if numbers else (None, None)


def value_at(figure, page_x, full_map, bar):
    """The volts the full record's map shows at page_x, read through its colour bar."""
    picture, a, _, e, _ = full_map
    colour = picture.at(int((page_x - e) / a), 0)
    scale = bar[0]
    steps = [scale.at(0, py) for py in range(scale.height)]
    nearest = min(range(len(steps)),
                  key=lambda py: sum((c - s) ** 2 for c, s in zip(colour, steps[py])))
    _, top = bar_ends(figure, bar)
    return top * (scale.height - nearest - 0.5) / scale.height


def record_ticks(figure, full_map):
    picture, a, _, e, f = full_map
    found = figure.numbers_in(e - 1, e + a * picture.width + 1, f, f + 40)
    return {int(n): x for x, _, n in found if n == int(n)}


def mean_panel_top(figure, full_map):
    """The largest number of the mean panel's scale, left of the plots under the maps."""
    _, _, d, e, f = full_map
    found = figure.numbers_in(0, e, f + d + 40, 1e9)
    return max((n for _, _, n in found), default=None)


# records, reduction: the full record's colour bar's top, the value of every column, the
# mean panel's highest number and the subtitle's words.
CASES = [
    (5, "mean", 0.5, None, 0.4, "5 records, one to a column"),
    (1500, "mean", 0.2, 0.2, 0.2, "1500 records, 3 in a row to a column, their mean"),
    (1500, "largest", 0.3, 0.3, 0.3, "1500 records, 3 in a row to a column, the largest of them"),
    (1500, "last", 0.1, 0.1, 0.1, "1500 records, 3 in a row to a column, the last of them"),
]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="run-figure-numbers-") as workdir:
        for records, reduction, top, column, mean_top, words in CASES:
            name = f"{records} records, {reduction}"
            svg = os.path.join(workdir, f"{records}-{reduction}.svg")
            subprocess.run([writer, svg, "known", str(records), "record", reduction], check=True)
            figure = Figure(svg, workdir)
            check(f"{name}: title", figure.text_starting("Records 1 to ") ==
                  f"Records 1 to {records} of known.h5", figure.text_starting("Records"))
            check(f"{name}: subtitle", (figure.text_starting(f"{records} record") or "")
                  .startswith(words), figure.text_starting(f"{records} record"))
            full_map, bar = full_record_parts(figure)
            ends = bar_ends(figure, bar)
            check(f"{name}: colour bar from 0 to {top}", ends == (0, top), ends)
            ticks = record_ticks(figure, full_map)
            tolerance = top / bar[0].height
            if records == 5:
                check(f"{name}: records numbered 1 to 5", sorted(ticks) == [1, 2, 3, 4, 5], ticks)
                shown = [value_at(figure, x, full_map, bar) for _, x in sorted(ticks.items())]
                check(f"{name}: one column a record, 0.1 V times its number",
                      all(abs(v - 0.1 * k) <= tolerance for k, v in enumerate(shown, 1)), shown)
                white = [px for px in range(full_map[0].width)
                         if full_map[0].at(px, 0) == (255, 255, 255)]
                check(f"{name}: no white column", not white, white[:4])
            else:
                inner = [x for k, x in ticks.items() if 1 < k < records]
                shown = [value_at(figure, x, full_map, bar) for x in inner]
                check(f"{name}: every column {column} V",
                      inner and all(abs(v - column) <= tolerance for v in shown), shown)
            highest = mean_panel_top(figure, full_map)
            check(f"{name}: the mean panel's scale ends at {mean_top}",
                  highest is not None and abs(highest - mean_top) < 1e-9, highest)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
