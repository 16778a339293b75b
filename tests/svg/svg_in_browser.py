#!/usr/bin/env python3
"""camview-render's SVG, opened in headless Chromium, shows the lines of its PNG.

For each key script the render tool writes the picture as PNG and as SVG; the browser's
640 x 480 screenshot of the SVG is compared with the PNG pixel by pixel. Text rows are left
out, as the browser draws text in a font of its own. A line drawn a pixel to the side, a
missing line or an extra one fails the test; a lone pixel where the browser steps a slanted
line differently from the picture's line algorithm does not.

Usage: svg_in_browser.py CAMVIEW_RENDER   (exit 77: skipped, Chromium is not installed)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import read_png  # noqa: E402

SKIP = 77
WIDTH, HEIGHT = 640, 480
KEY_SCRIPTS = ["", "x<left><left>p", "r"]

# A text item's 8 x 8 cells start 7 rows above its SVG baseline; the browser's font may reach
# a few pixels further, above, below and to the right.
CELL = 8
CELL_ROWS_ABOVE_BASELINE = 7
FONT_SLACK = 3

LIT = 40  # a channel at least this bright: the pixel is not background
CLOSE = 40  # colours no channel further apart than this are the same palette colour

MIN_SAME_PLACE = 0.97  # of the PNG's lines, lit in the screenshot at the very pixel
MIN_WITHIN_A_PIXEL = 0.99  # ... or at one of its eight neighbours
MAX_STRAY = 0.005  # screenshot pixels lit with no line of the PNG within a pixel
MAX_CLUSTER = 5  # more pixels than this in a row, all wrong: a line moved, missing or extra

CHROMIUM_FLAGS = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--hide-scrollbars",
]


def render(tool, keys, png, svg):
    subprocess.run([tool, "--keys", keys, "--png", png, "--svg", svg], check=True)


def screenshot(chromium, svg, shot, workdir, size=(WIDTH, HEIGHT)):
    profile = tempfile.mkdtemp(prefix="profile-", dir=workdir)
    command = [chromium, *CHROMIUM_FLAGS, f"--window-size={size[0]},{size[1]}",
               f"--user-data-dir={profile}", f"--screenshot={shot}"]
    # Chromium's sandbox refuses to start for root; everyone else keeps it.
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    command.append("file://" + os.path.abspath(svg))
    # Nothing of the browser's own lands in the home folder of whoever runs the tests.
    env = dict(os.environ, HOME=workdir, XDG_CONFIG_HOME=workdir, XDG_CACHE_HOME=workdir)
    result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=120)
    if result.returncode != 0 or not os.path.exists(shot):
        raise RuntimeError(f"chromium made no screenshot (status {result.returncode}):\n"
                           + result.stderr[-4000:])


def text_boxes(svg):
    """The area each text item may cover, as (left, top, right, bottom), right and bottom
    exclusive, from the x of each cell and the baseline the SVG gives it."""
    boxes = []
    for element in ElementTree.parse(svg).iter("{http://www.w3.org/2000/svg}text"):
        xs = [int(v) for v in element.get("x").split()]
        top = int(element.get("y")) - CELL_ROWS_ABOVE_BASELINE
        boxes.append((xs[0] - FONT_SLACK, top - FONT_SLACK, xs[-1] + CELL + FONT_SLACK,
                      top + CELL + FONT_SLACK))
    return boxes


def text_mask(boxes):
    mask = bytearray(WIDTH * HEIGHT)
    for left, top, right, bottom in boxes:
        for y in range(max(top, 0), min(bottom, HEIGHT)):
            for x in range(max(left, 0), min(right, WIDTH)):
                mask[y * WIDTH + x] = 1
    return mask


def lit(colour):
    return max(colour) >= LIT


def close(a, b):
    return max(abs(p - q) for p, q in zip(a, b)) <= CLOSE


def neighbours(x, y):
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            if 0 <= x + dx < WIDTH and 0 <= y + dy < HEIGHT:
                yield x + dx, y + dy


def largest_cluster(points):
    """The size of the largest 8-connected group of points."""
    left = set(points)
    largest = 0
    while left:
        stack = [left.pop()]
        size = 0
        while stack:
            x, y = stack.pop()
            size += 1
            for n in neighbours(x, y):
                if n in left:
                    left.remove(n)
                    stack.append(n)
        largest = max(largest, size)
    return largest


def compare(picture, shot, mask):
    """What differs in the lines, as a list of messages; empty when the screenshot agrees."""
    if (shot.width, shot.height) != (WIDTH, HEIGHT):
        return [f"the screenshot is {shot.width} x {shot.height}, not {WIDTH} x {HEIGHT}"]
    lines = same_place = 0
    missed, stray = [], []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if mask[y * WIDTH + x]:
                continue
            want, got = picture.at(x, y), shot.at(x, y)
            if lit(want):
                lines += 1
                if close(want, got):
                    same_place += 1
                elif not any(close(want, shot.at(*n)) for n in neighbours(x, y)):
                    missed.append((x, y))
            elif lit(got) and not any(lit(picture.at(*n)) for n in neighbours(x, y)):
                stray.append((x, y))
    if lines == 0:
        return ["the PNG shows no lines outside the text"]
    problems = []
    if same_place < MIN_SAME_PLACE * lines:
        problems.append(f"only {same_place} of {lines} line pixels are in the same place")
    if lines - len(missed) < MIN_WITHIN_A_PIXEL * lines:
        problems.append(f"{len(missed)} of {lines} line pixels are missing, e.g. {missed[:5]}")
    if len(stray) > MAX_STRAY * lines:
        problems.append(f"{len(stray)} pixels are lit away from every line, e.g. {stray[:5]}")
    for name, points in (("missing", missed), ("lit away from the lines", stray)):
        cluster = largest_cluster(points)
        if cluster > MAX_CLUSTER:
            problems.append(f"{cluster} pixels in a row are {name}")
    return problems


def unlit_texts(shot, boxes):
    """Text items of which the browser drew nothing."""
    empty = []
    for box in boxes:
        left, top, right, bottom = box
        if not any(lit(shot.at(x, y)) for y in range(max(top, 0), min(bottom, HEIGHT))
                   for x in range(max(left, 0), min(right, WIDTH))):
            empty.append(box)
    return empty


def check(tool, chromium, keys, workdir):
    name = "".join(c if c.isalnum() else "_" for c in keys) or "start-up"
    png = os.path.join(workdir, name + ".png")
    svg = os.path.join(workdir, name + ".svg")
    shot = os.path.join(workdir, name + "-browser.png")
    render(tool, keys, png, svg)
    screenshot(chromium, svg, shot, workdir)
    picture, browser = read_png(png), read_png(shot)
    boxes = text_boxes(svg)
    problems = compare(picture, browser, text_mask(boxes))
    empty = unlit_texts(browser, boxes)
    if empty:
        problems.append(f"the browser drew no text in {len(empty)} text areas, e.g. {empty[0]}")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    tool = sys.argv[1]
    chromium = shutil.which("chromium")
    if chromium is None:
        print("SKIP: chromium is not installed")
        return SKIP
    workdir = tempfile.mkdtemp(prefix="svg-in-browser-")
    failed = True  # until every picture has been judged
    try:
        failures = 0
        for keys in KEY_SCRIPTS:
            problems = check(tool, chromium, keys, workdir)
            if problems:
                failures += 1
                print(f'FAIL "{keys}": ' + "; ".join(problems))
            else:
                print(f'ok   "{keys}"')
        failed = failures > 0
    finally:
        if failed:
            print(f"pictures kept in {workdir}")
        else:
            shutil.rmtree(workdir, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
