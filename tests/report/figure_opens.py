#!/usr/bin/env python3
"""camview-render's report figure, and a run's figure, open as SVG in headless Chromium and
as PDF in poppler, and show their titles, axes, labels and legends.

The PDF's text (pdftotext) must hold every label, in fonts the PDF embeds; the SVG must hold
them as text elements. The browser's picture of the SVG must match poppler's picture of the
PDF made from the same record, mark for mark, and must show the legend's row colours; a
run's SVG keeps its heat maps as images, so that thousands of cells stay a small file.

Usage: figure_opens.py CAMVIEW_RENDER RUN_FIGURE_WRITER   (exit 77: skipped, Chromium or
poppler is missing)
"""

import collections
import html
import os
import re
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "svg"))
from png_pixels import read_png  # noqa: E402
from svg_in_browser import screenshot  # noqa: E402

from figure_checks import check, outcome, run, tidy  # noqa: E402

SKIP = 77
DPI = 96  # the browser's pixels per inch, at which poppler renders the PDF too
BLOCK = 6  # pixels; a mark is looked for within one block either way
INK = 150  # a channel this dark: a mark that must show in the other picture
MARK = 235  # a channel this dark: some mark

LABELS = ["2 \u00d7 |mean|", "1", "2", "4", "8", "16", "32", "0", "1024", "2048", "3072", "4096",
          "time (samples)", "harmonic (cycles per record)", "amplitude (V)",
          "waveform (V)", "Rows", "amplitudes read against the lines", "of the back walls",
          "bar height: 8.333 mV a unit of the box", "(bar scale 600), cut to whole units",
          "full record: 2 \u00d7 |mean|", "mean", "1 cycle per record", "2 cycles per record",
          "16 cycles per record", "32 cycles per record", "waveform", "Waveform",
          "voltage (V)", "time (samples)", "amplitude (V)", "harmonic (cycles per record)",
          "4096 samples, 0.005 V per code, code offset 2048",
          "crate 0, recorder station 17, trigger station 11"]
# The legend's swatches, one for each row, as 8-bit RGB.
ROW_COLOURS = [(38, 38, 38), (33, 51, 140), (140, 38, 140), (204, 71, 31), (13, 173, 153),
               (102, 184, 235), (240, 219, 77)]
RUN_LABELS = {
    "seconds": ["Records 1 to 1200 of synthetic.h5", "full record (2 \u00d7 |mean|)",
                "1 cycle per record", "32 cycles per record",
                "Each row's mean amplitude over its windows", "mean amplitude (V)",
                "time from the first record (s)", "the first read 2026-12-23 04:26:40 UTC",
                "3 in a row to a column, their mean", "sample interval 250 ns",
                "note: bench A, cable 3", "window start in the record (ms)"],
    "utc": ["time of day (UTC), 2026-12-23", "04:26:40"],
    "records": ["record", "1000"],
}

def pdf_text(pdf):
    return run("pdftotext", "-raw", pdf, "-")


def has_label(text, label):
    """A label on a line of its own, a word of a line, or (a longer one, which pdftotext
    may break where it was turned upright) in the text's words."""
    lines = [line.strip() for line in text.splitlines()]
    words = " ".join(text.split())
    return label in lines or label in words.split(" ") or len(label) > 4 and label in words


def pdf_checks(tool, workdir):
    pdf = os.path.join(workdir, "readout.pdf")
    run(tool, "--keys", "r", "--report", pdf)
    info = run("pdfinfo", pdf)
    check("pdfinfo: one page", re.search(r"^Pages:\s+1$", info, re.M) is not None)
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
    check("pdfinfo: a page wider than the window's picture",
          size is not None and float(size.group(1)) > 640)
    text = pdf_text(pdf)
    check("title: source and time in UTC",
          re.search(r"^Simulated bench, read \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} UTC$", text, re.M)
          is not None)
    for label in LABELS:
        check(f"label {label!r} in the PDF", has_label(text, label))
    fonts = run("pdffonts", pdf).splitlines()[2:]
    check("pdffonts: fonts, every one embedded",
          fonts and all(line.split()[-5] == "yes" for line in fonts))
    check("no banner", "Course" not in text)
    check("no key help", "Press" not in text and "read data" not in text)


def browser_picture(chromium, svg, width, height, workdir):
    shot = os.path.join(workdir, "browser.png")
    screenshot(chromium, svg, shot, workdir, (width, height))
    return read_png(shot)


def blocks(picture, darkest):
    """The blocks holding a pixel with a channel at or below `darkest`."""
    marked = set()
    for y in range(picture.height):
        for x in range(picture.width):
            if min(picture.at(x, y)) <= darkest:
                marked.add((x // BLOCK, y // BLOCK))
    return marked


def unmatched(inked, marked):
    return [(bx, by) for bx, by in inked
            if not any((bx + dx, by + dy) in marked for dx in (-1, 0, 1) for dy in (-1, 0, 1))]


def same_picture(name, chromium, svg, pdf, workdir):
    """The browser's picture of the SVG against poppler's of the PDF; the browser's, or
    None when they could not be compared."""
    with open(svg) as text:
        root = re.search(r'<svg[^>]* width="([\d.]+)pt" height="([\d.]+)pt"', text.read())
    check(f"{name} svg: a size in points", root is not None)
    if root is None:
        return None
    width = round(float(root.group(1)) * DPI / 72)
    height = round(float(root.group(2)) * DPI / 72)
    browser = browser_picture(chromium, svg, width, height, workdir)
    run("pdftoppm", "-r", str(DPI), "-png", "-singlefile", pdf, os.path.join(workdir, "poppler"))
    poppler = read_png(os.path.join(workdir, "poppler.png"))
    check(f"{name}: same size: browser {browser.width} x {browser.height}, "
          f"poppler {poppler.width} x {poppler.height}",
          (browser.width, browser.height) == (poppler.width, poppler.height))
    if (browser.width, browser.height) != (poppler.width, poppler.height):
        return None
    corner = browser.at(1, 1)
    check(f"{name}: white background, not {corner}", min(corner) >= 250)
    missing = unmatched(blocks(poppler, INK), blocks(browser, MARK))
    extra = unmatched(blocks(browser, INK), blocks(poppler, MARK))
    check(f"{name}: the browser shows every mark of the PDF ({len(missing)} missing, "
          f"e.g. {missing[:4]})", not missing)
    check(f"{name}: the browser shows nothing the PDF lacks ({len(extra)} extra, "
          f"e.g. {extra[:4]})", not extra)
    return browser


def svg_words(svg):
    """The SVG's text elements, one a line."""
    root = ET.parse(svg).getroot()
    return "\n".join(t.text or "" for t in root.iter("{http://www.w3.org/2000/svg}text"))


def svg_checks(tool, chromium, workdir):
    # The test signal has no time, so both files are drawn from the very same facts.
    svg = os.path.join(workdir, "start.svg")
    pdf = os.path.join(workdir, "start.pdf")
    run(tool, "--report", svg)
    run(tool, "--report", pdf)
    words = svg_words(svg)
    for label in LABELS:
        check(f"label {label!r} as SVG text", has_label(words, label))
    browser = same_picture("record figure", chromium, svg, pdf, workdir)
    if browser is None:
        return
    for colour in ROW_COLOURS:
        count = sum(1 for y in range(browser.height) for x in range(browser.width)
                    if max(abs(a - b) for a, b in zip(browser.at(x, y), colour)) <= 4)
        check(f"legend colour {colour} shows ({count} pixels)", count >= 60)


def run_checks(writer, chromium, workdir):
    for mode, labels in RUN_LABELS.items():
        pdf = os.path.join(workdir, f"run-{mode}.pdf")
        run(writer, pdf, mode)
        text = pdf_text(pdf)
        for label in labels:
            check(f"run figure ({mode}): label {label!r} in the PDF", has_label(text, label))
    svg = os.path.join(workdir, "run-seconds.svg")
    run(writer, svg, "seconds")
    for label in RUN_LABELS["seconds"]:
        check(f"run figure: label {label!r} as SVG text", has_label(svg_words(svg), label))
    size = os.path.getsize(svg)
    check(f"run figure: its heat maps as images, {size} bytes", size < 400_000)
    same_picture("run figure", chromium, svg, os.path.join(workdir, "run-seconds.pdf"), workdir)


def within_page(name, pdf, svg):
    """Every word of the PDF on its page, and every text of the SVG 7 to 9 points high."""
    info = run("pdfinfo", pdf)
    width, height = (float(v) for v in
                     re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M).groups())
    boxes = run("pdftotext", "-bbox", pdf, "-")
    outside = [m.group(0) for m in re.finditer(
        r'<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">[^<]*', boxes)
        if float(m.group(1)) < -0.5 or float(m.group(3)) > width + 0.5 or
        float(m.group(2)) < -0.5 or float(m.group(4)) > height + 0.5]
    check(f"{name}: every word on the page ({outside[:3]})", not outside)
    # poppler leaves out what falls beyond the page: every word of the SVG's texts must be
    # among the PDF's.
    shown = collections.Counter(
        html.unescape(word) for word in re.findall(r'<word [^>]*>([^<]*)</word>', boxes))
    written = collections.Counter(
        word
        for t in ET.parse(svg).getroot().iter("{http://www.w3.org/2000/svg}text")
        for word in (t.text or "").split())
    cut = written - shown
    check(f"{name}: no word cut off at the page's edge ({list(cut)[:4]})", not cut)
    sizes = {float(t.get("font-size")) for t in
             ET.parse(svg).getroot().iter("{http://www.w3.org/2000/svg}text")}
    check(f"{name}: text of 7 to 9 points ({sorted(sizes)})", sizes and min(sizes) >= 7 and max(sizes) <= 9)
    return width


def width_checks(tool, workdir):
    """--figure-width: a page of a journal's column or page, its text still 7 to 9 points."""
    run_path = os.path.join(workdir, "five.h5")
    run(tool, "--run", run_path, "--keys", "c", "--records", "5")
    for mm in (85, 180):
        asked = mm / 25.4 * 72
        # The test signal, so that the SVG and the PDF show one record at one time.
        for kind, source in (("record", []), ("run", [run_path])):
            pdf, svg = (os.path.join(workdir, f"{kind}-{mm}.{ext}") for ext in ("pdf", "svg"))
            run(tool, *source, "--report", pdf, "--figure-width", str(mm))
            run(tool, *source, "--report", svg, "--figure-width", str(mm))
            width = within_page(f"{kind} figure at {mm} mm", pdf, svg)
            check(f"{kind} figure at {mm} mm: {width} points wide, within {asked:.1f}",
                  asked - 3 <= width <= asked)
    within_page("record figure of its own width", os.path.join(workdir, "start.pdf"),
                os.path.join(workdir, "start.svg"))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    tool = sys.argv[1]
    chromium = shutil.which("chromium")
    if chromium is None or shutil.which("pdfinfo") is None:
        print("SKIP: chromium or poppler-utils is not installed")
        return SKIP
    workdir = tempfile.mkdtemp(prefix="report-figure-")
    try:
        pdf_checks(tool, workdir)
        svg_checks(tool, chromium, workdir)
        run_checks(sys.argv[2], chromium, workdir)
        width_checks(tool, workdir)
    finally:
        tidy(workdir, "pictures")
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
