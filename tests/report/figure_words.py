#!/usr/bin/env python3
"""The figures' words, read from the PDF's word boxes (pdftotext -bbox-layout), at the
smallest, a middle and the largest width --figure-width takes: a record's figure and a run's
whose last column holds fewer records than the others. No two words overlap, none leaves
the page, and the page is at most 240 mm tall, as a journal's page holds. A figure of the
panels asked for (--figure-panels) and without its title (--no-figure-title) holds those
and no others. Figures of a height asked for (--figure-height), near the least their
panels allow: within it, and their words apart; a height below that least is refused.
A run whose full record is flat (every value under one code) fits at every width too.
An axis's numbers keep apart too: numbers that touch read as one word ("5001000"), so a
line of numbers must read as round ticks, evenly placed, with room between them.

Usage: figure_words.py CAMVIEW_RENDER RUN_FIGURE_WRITER   (exit 77: poppler is missing)
"""

import html
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

from figure_checks import check, outcome, run, tidy

SKIP = 77
WIDTHS_MM = (60, 120, 500)
TALLEST_PT = 240 / 25.4 * 72
# Boxes that only touch (neighbouring words of a line, a line under another) are apart.
SLACK = 0.4
# 1201 records: three to a column, the last column one record.
RUN_RECORDS = "1201"

# Between two numbers of an axis, at least this many points (the figures leave 3.5).
TICK_GAP = 3.0
NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?")
TIME_OF_DAY = re.compile(r"([0-9]{2}):([0-9]{2}):([0-9]{2})")


def tick_value(word):
    """A tick's number, or a time of day as seconds since midnight; None for other words."""
    if NUMBER.fullmatch(word):
        return float(word)
    time = TIME_OF_DAY.fullmatch(word)
    if time:
        hours, minutes, seconds = map(int, time.groups())
        return hours * 3600 + minutes * 60 + seconds
    return None


def round_step(step):
    """1, 2 or 5 times a power of ten, or 4 (every other of 2)."""
    if not step > 0:
        return False
    digits = step / 10 ** math.floor(math.log10(step) + 1e-9)
    return any(abs(digits - d) < 1e-6 for d in (1, 2, 4, 5))


def tick_lines(words):
    """Lines of words that are all numbers or all times of day, cut where the values stop
    rising (two panels' numbers side by side, "0 0"): an axis's labels, left to right."""
    lines = {}
    for word in words:
        lines.setdefault((round(word[1], 1), round(word[3], 1)), []).append(word)
    for line in lines.values():
        if None in [tick_value(w[4]) for w in line]:
            continue
        runs = [[]]
        for word in sorted(line):
            if runs[-1] and tick_value(word[4]) <= tick_value(runs[-1][-1][4]):
                runs.append([])
            runs[-1].append(word)
        yield from (run for run in runs if len(run) > 1)


def tick_faults(words):
    """Each line of numbers a round step apart, placed as its values are, and spaced."""
    faults = []
    for line in tick_lines(words):
        texts = " ".join(w[4] for w in line)
        values = [tick_value(w[4]) for w in line]
        steps = [b - a for a, b in zip(values, values[1:])]
        centres = [(w[0] + w[2]) / 2 for w in line]
        per_unit = (centres[-1] - centres[0]) / (values[-1] - values[0]) if steps[0] else 0
        placed = all(abs(c - centres[0] - (v - values[0]) * per_unit) < 0.5
                     for c, v in zip(centres, values))
        gaps = [b[0] - a[2] for a, b in zip(line, line[1:])]
        if not (round_step(steps[0]) and all(abs(s - steps[0]) < 1e-9 * abs(steps[0])
                                             for s in steps) and placed):
            faults.append(f"{texts!r} are not round ticks in their places")
        elif min(gaps) < TICK_GAP:
            faults.append(f"{texts!r} stand {min(gaps):.1f} points apart")
    return faults


def page_and_words(pdf):
    layout = run("pdftotext", "-bbox-layout", pdf, "-")
    page = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', layout)
    words = [(float(a), float(b), float(c), float(d), html.unescape(w)) for a, b, c, d, w in
             re.findall(r'<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" '
                        r'yMax="([-\d.]+)">([^<]*)</word>', layout)]
    return float(page.group(1)), float(page.group(2)), words


def overlaps(a, b):
    return (min(a[2], b[2]) - max(a[0], b[0]) > SLACK and
            min(a[3], b[3]) - max(a[1], b[1]) > SLACK)


def check_page(name, pdf, tallest_pt=TALLEST_PT):
    """The figure's words, once checked."""
    width, height, words = page_and_words(pdf)
    check(f"{name}: {height:.1f} points tall, at most {tallest_pt:.1f}", height <= tallest_pt)
    check(f"{name}: words on it", len(words) > 20)
    outside = [w[4] for w in words
               if w[0] < -0.5 or w[1] < -0.5 or w[2] > width + 0.5 or w[3] > height + 0.5]
    check(f"{name}: every word on the page ({outside[:4]})", not outside)
    over = [(a[4], b[4]) for i, a in enumerate(words) for b in words[i + 1:] if overlaps(a, b)]
    check(f"{name}: no word over another ({len(over)}: {over[:6]})", not over)
    ticks = tick_faults(words)
    check(f"{name}: axes' numbers apart ({ticks[:3]})", not ticks)
    return " ".join(w[4] for w in words)


def parts_checks(tool, workdir):
    """Panels a and c of a record's figure, and a run's, without their titles."""
    record = os.path.join(workdir, "a-c.pdf")
    run(tool, "--report", record, "--figure-panels", "c,a", "--no-figure-title",
        "--figure-width", "85")
    text = check_page("record figure of panels a and c", record)
    for shown, words in ((True, "Waveform"), (True, "Rows"), (False, "Amplitude of each"),
                         (False, "Test signal"), (False, "samples, 0.005 V per code")):
        check(f"record figure of panels a and c: {words!r} {'in' if shown else 'not in'} it",
              (words in text) == shown)
    five = os.path.join(workdir, "five.h5")
    run(tool, "--run", five, "--keys", "c", "--records", "5")
    figure = os.path.join(workdir, "five.pdf")
    run(tool, five, "--report", figure, "--no-figure-title")
    text = check_page("run figure without its title", figure)
    check("run figure without its title: no title", "Records 1 to 5" not in text and
          "Each row's mean" in text)
    return five


# What, its width and height in mm and the panels: each a little above the least its
# panels allow at that width. The run's full-record name takes three lines at 85 mm.
HEIGHTS = [
    ("record", 85, 120, "a,b"),
    ("record", 60, 95, "b"),
    ("run", 85, 225, "a,b"),
    ("run", 85, 152, "a"),
    ("run", 85, 118, "b"),
    ("run", 500, 185, "a,b"),
]


def flat_checks(tool, five, workdir):
    """A run whose full record lies under one code (the 5-record run's): its maps' names
    stay short and the subtitle says it once, so the figure keeps within the page."""
    for mm in (60, 85, 180):
        name = f"run figure of a flat full record at {mm} mm"
        figure = os.path.join(workdir, f"flat-{mm}.pdf")
        drawn = subprocess.run([tool, five, "--report", figure, "--figure-width", str(mm)],
                               capture_output=True, text=True)
        check(f"{name}: drawn ({drawn.returncode}: {drawn.stderr.strip()})",
              drawn.returncode == 0)
        if drawn.returncode == 0:
            text = check_page(name, figure)
            check(f"{name}: both panels, the title and the remark once",
                  "Records 1 to 5" in text and "Each row's mean" in text and
                  "window start in the record" in text and
                  text.count("one code of the recorder") == 1)


def height_checks(tool, five, workdir):
    for what, width, height, panels in HEIGHTS:
        name = f"{what} figure of panels {panels}, {width} mm wide, {height} mm tall"
        figure = os.path.join(workdir, f"{what}-{panels}-{width}-{height}.pdf")
        source = [five] if what == "run" else []
        run(tool, *source, "--report", figure, "--figure-width", str(width),
            "--figure-height", str(height), "--figure-panels", panels)
        text = check_page(name, figure, height / 25.4 * 72)
        if what == "run":
            check(f"{name}: its panels", ("Each row's mean" in text) == ("b" in panels) and
                  ("window start in the record" in text) == ("a" in panels))
    # Below the least: refused through the program's exit, saying what it needs, nothing
    # written.
    low = os.path.join(workdir, "low.pdf")
    refused = subprocess.run([tool, "--report", low, "--figure-width", "85",
                              "--figure-height", "100"], capture_output=True, text=True)
    check(f"a record figure 100 mm tall refused ({refused.returncode}: {refused.stderr})",
          refused.returncode == 6 and "cannot draw the record's figure within 100 mm: at 85 mm "
          "wide it needs" in refused.stderr and not os.path.exists(low))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    tool, writer = sys.argv[1:]
    if shutil.which("pdftotext") is None:
        print("SKIP: poppler-utils is not installed")
        return SKIP
    workdir = tempfile.mkdtemp(prefix="figure-words-")
    try:
        for mm in WIDTHS_MM:
            record = os.path.join(workdir, f"record-{mm}.pdf")
            run(tool, "--report", record, "--figure-width", str(mm))
            check_page(f"record figure at {mm} mm", record)
            for axis in ("seconds", "utc", "record"):
                figure = os.path.join(workdir, f"run-{axis}-{mm}.pdf")
                run(writer, figure, "known", RUN_RECORDS, axis, "mean", str(mm))
                check_page(f"run figure ({axis}) at {mm} mm", figure)
        # The figures' own widths.
        record = os.path.join(workdir, "record.pdf")
        run(tool, "--report", record)
        check_page("record figure of its own width", record)
        figure = os.path.join(workdir, "run.pdf")
        run(writer, figure, "seconds")
        check_page("run figure of its own width", figure)
        five = parts_checks(tool, workdir)
        flat_checks(tool, five, workdir)
        height_checks(tool, five, workdir)
    finally:
        tidy(workdir, "figures")
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
