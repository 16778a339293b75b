#!/usr/bin/env python3
"""The figures say the numbers they were drawn from, read back from their SVG.

A run's: runs of amplitudes worked out beforehand (run_figure_writer's "known" runs): the
full record's colour bar numbered at its ends with the range of its data, the value of a
column read off its heat map through the colour bar, the record axis's numbers, the mean
panel's scale, and the title and the subtitle.

A run whose times step back: every record drawn, and each step marked and counted.

A record's: a record at 0 V but for a pulse of 1 V: the waveform's 0 V and 1 V where its
axes number them, in panel a and on the 3-D panel's own scale, and the time-frequency map's
colour bar from 0 to just above the record's largest amplitude.

Usage: figure_numbers.py RUN_FIGURE_WRITER CAMVIEW_RENDER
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
        self.elements = list(root.iter(SVG + "text"))
        self.paths = []  # (points, style): each stroked path's points on the page
        self.scales = []  # each path's enlargement on the page, which its stroke-width is under
        for path in root.iter(SVG + "path"):
            a, b, c, d, e, f = 1.0, 0.0, 0.0, 1.0, 0.0, 0.0
            matrix = re.match(r"matrix\(([^)]*)\)", path.get("transform", ""))
            if matrix:
                a, b, c, d, e, f = (float(v) for v in matrix.group(1).split(","))
            numbers = [float(v) for v in re.findall(r"-?[\d.]+", path.get("d", ""))]
            points = [(a * x + c * y + e, b * x + d * y + f)
                      for x, y in zip(numbers[0::2], numbers[1::2])]
            self.paths.append((points, path.get("style", "")))
            self.scales.append((a * a + b * b) ** 0.5)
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


# records, reduction: the full record's colour bar's top, the value of every column but the
# last, the last's, the mean panel's highest number and the subtitle's words. Of 1121
# records the last column holds two, records 1120 and 1121 (0.2 and 0.3 V).
CASES = [
    (5, "mean", 0.5, None, None, 0.4, "5 records, one to a column"),
    (1500, "mean", 0.2, 0.2, 0.2, 0.2, "1500 records, 3 in a row to a column, their mean"),
    (1121, "mean", 0.25, 0.2, 0.25, 0.2, "1121 records, 3 in a row to a column, their mean"),
    (1500, "largest", 0.3, 0.3, 0.3, 0.3,
     "1500 records, 3 in a row to a column, the largest of them"),
    (1500, "last", 0.1, 0.1, 0.1, 0.1, "1500 records, 3 in a row to a column, the last of them"),
]


def middle_of(element):
    """Where a label stands: the height of its digits' middle, above its baseline."""
    return float(element.get("y")) - 0.364 * float(element.get("font-size"))


def record_figure(render, workdir):
    codes = os.path.join(workdir, "pulse.codes")
    with open(codes, "w") as out:
        out.write("".join(f"{2248 if 1000 <= i < 1100 else 2048}\n" for i in range(4096)))
    svg = os.path.join(workdir, "pulse.svg")
    subprocess.run([render, "--codes", codes, "--keys", "r", "--report", svg], check=True)
    bars = subprocess.run([render, "--codes", codes, "--keys", "r", "--bars-csv", "-"],
                          check=True, capture_output=True, text=True).stdout
    largest = max(float(line.split(",")[4]) for line in bars.splitlines()[1:]
                  if line and not line.startswith("#"))
    figure = Figure(svg, workdir)
    # The two traces: black, 0.5 points wide on the page (the 3-D panel's under its scale,
    # which a figure within a page's height takes), with round joins; panel a's above the
    # 3-D panel's.
    def trace_width(style, scale):
        width = re.search(r"stroke-width:([\d.]+);", style)
        return width is not None and abs(float(width.group(1)) * scale - 0.5) < 0.01

    traces = sorted((points for (points, style), scale in zip(figure.paths, figure.scales)
                     if trace_width(style, scale) and "stroke-linejoin:round" in style and
                     "stroke:rgb(0%,0%,0%)" in style),
                    key=lambda points: points[0][1])
    check("two traces", len(traces) == 2, len(traces))
    if len(traces) != 2:
        return
    flat, three_d = traces
    # Panel a's numbers stand right-aligned left of its plot, in black.
    ticks = {e.text: middle_of(e) for e in figure.elements
             if e.get("text-anchor") == "end" and e.get("fill") == "rgb(0,0,0)" and
             float(e.get("y")) < flat[0][1] + 60}
    top = min(y for _, y in flat)
    check(f"panel a: 0 V where its axis says 0 ({flat[0][1]:.2f}, {ticks.get('0')})",
          "0" in ticks and abs(flat[0][1] - ticks["0"]) < 1.5)
    check(f"panel a: the pulse's 1 V where its axis says 1.0 ({top:.2f}, {ticks.get('1.0')})",
          "1.0" in ticks and abs(top - ticks["1.0"]) < 1.5)
    # The 3-D panel's own waveform scale, in grey, numbered on an upright of the front plane:
    # a level is read along the line through its number parallel to the time axis (the
    # trace's 0 V run from its first sample to its last), as the box's edges run at the top
    # and the floor.
    scale = {e.text: (float(e.get("x")) - 6, middle_of(e)) for e in figure.elements
             if e.get("fill") == "rgb(89,89,89)"}
    (x0, y0), (x1, y1) = three_d[0], three_d[-1]
    length = ((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5

    def off_level(point, label):
        (px, py), (lx, ly) = point, scale[label]
        return abs((x1 - x0) * (py - ly) - (y1 - y0) * (px - lx)) / length

    peak = min(three_d, key=lambda point: point[1] - (y1 - y0) / (x1 - x0) * (point[0] - x0))
    check(f"3-D panel: the trace's 0 V on its scale's 0 ({three_d[0]}, {scale.get('0')})",
          "0" in scale and off_level(three_d[0], "0") < 1.5)
    check(f"3-D panel: the pulse's 1 V on its scale's 1 ({peak}, {scale.get('1')})",
          "1" in scale and off_level(peak, "1") < 1.5)
    bar = next(p for p in figure.placed if p[0].width == 1)
    ends = bar_ends(figure, bar)
    check(f"panel b: colour bar from 0 to just above the largest amplitude, {largest:.4f} V: {ends}",
          ends[0] == 0 and ends[1] is not None and largest <= ends[1] <= 1.5 * largest)


def stepped_figure(writer, workdir):
    """A run whose clock steps back 2 h before its third record and is put right before its
    fifth: every record drawn (the third and fourth too, read at times outside first to
    last), by number whatever axis was asked, the step back marked by a dashed line across
    every panel, and the subtitle counting it."""
    for time in ("seconds", "utc"):
        name = f"times stepping back, by {time}"
        svg = os.path.join(workdir, f"stepped-{time}.svg")
        subprocess.run([writer, svg, "stepped", time], check=True)
        figure = Figure(svg, workdir)
        full_map, bar = full_record_parts(figure)
        ticks = record_ticks(figure, full_map)
        check(f"{name}: records numbered 1 to 5", sorted(ticks) == [1, 2, 3, 4, 5], ticks)
        if sorted(ticks) != [1, 2, 3, 4, 5]:
            continue
        tolerance = 0.5 / bar[0].height
        shown = [value_at(figure, x, full_map, bar) for _, x in sorted(ticks.items())]
        check(f"{name}: each record its own column, 0.1 V times its number",
              all(abs(v - 0.1 * k) <= tolerance for k, v in enumerate(shown, 1)), shown)
        white = [px for px in range(full_map[0].width) if full_map[0].at(px, 0) == (255, 255, 255)]
        check(f"{name}: no record left out (no white column)", not white, white[:4])
        words = " ".join(text for _, _, text in figure.texts)
        check(f"{name}: the subtitle counts them",
              "1 record read at a time before the one before it (a clock set back, or runs "
              "joined), each marked by a dashed line" in words, words[:400])
        # The mark: dashed, upright, between records 2 and 3, across every panel (the seven
        # maps and the mean panel).
        dashed = [points for points, style in figure.paths if "stroke-dasharray" in style]
        places = sorted({round(x, 1) for points in dashed for x, _ in points})
        between = [round((ticks[2] + ticks[3]) / 2, 1)]
        check(f"{name}: dashed lines between records 2 and 3 only", places == between,
              (places, between))
        _, _, d, _, f = full_map
        across = [points for points in dashed
                  if min(y for _, y in points) <= f + 0.5 and max(y for _, y in points) >= f + d - 0.5]
        check(f"{name}: a mark across the full record's map", across, len(dashed))
        check(f"{name}: marks over eight panels", len(dashed) == 8, len(dashed))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    writer, render = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="figure-numbers-") as workdir:
        record_figure(render, workdir)
        stepped_figure(writer, workdir)
        for records, reduction, top, column, last, mean_top, words in CASES:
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
                # The last column, half a record before the run's last: where the record axis
                # would number it.
                (a, xa), (b, xb) = sorted(ticks.items())[-2:]
                at = xb + (records - 0.5 - b) * (xb - xa) / (b - a)
                shown = value_at(figure, at, full_map, bar)
                check(f"{name}: the last column {last} V", abs(shown - last) <= tolerance, shown)
            highest = mean_panel_top(figure, full_map)
            check(f"{name}: the mean panel's scale ends at {mean_top}",
                  highest is not None and abs(highest - mean_top) < 1e-9, highest)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
