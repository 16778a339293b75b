#!/usr/bin/env python3
"""camview's manual page shows the program's own table of its keys: the page's table is the
one the build made from it, groff sets it without a warning, and every row reads as the
table has it (its words escaped so that they come out as themselves).

Usage: man_keys.py KEY_TABLE CAMVIEW_PAGE.1.gz
"""

import gzip
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "report"))
from figure_checks import check, failures  # noqa: E402


def table_of(roff):
    match = re.search(r"^\.TS\n.*?^\.TE\n", roff, re.S | re.M)
    return match.group(0) if match else None


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    tool, page_path = sys.argv[1:]
    with gzip.open(page_path, "rt", encoding="utf-8") as page_file:
        page = page_file.read()
    with tempfile.TemporaryDirectory(prefix="man-keys-") as workdir:
        made = os.path.join(workdir, "keys.tbl")
        subprocess.run([tool, "roff", made], check=True)
        with open(made, encoding="utf-8") as table_file:
            table = table_file.read()
    check("the page's table of the keys is the program's", table_of(page) == table)
    # Set wide and unhyphenated, so that a row's words stand on one line.
    shown = subprocess.run(["groff", "-t", "-man", "-Tutf8", "-P-cbou", "-rLL=400n", "-rHY=0",
                            "-ww"], input=page, capture_output=True, text=True, check=True)
    check(f"groff sets the page without a warning: {shown.stderr.strip()[:300]}",
          not shown.stderr.strip())
    lines = [" ".join(line.split()) for line in shown.stdout.splitlines()]
    rows = subprocess.run([tool, "words"], capture_output=True, text=True,
                          check=True).stdout.splitlines()
    check("the table has the keys of every place",
          {row.split("\t")[0] for row in rows} ==
          {"command loop", "rotation mode", "panning mode", "mouse", "window"})
    for row in rows:
        _, keys, words = row.split("\t")
        found = [line for line in lines if line.endswith(words)]
        check(f"the page shows {keys!r}: {words!r}", found)
        first_word = keys.split()[0]
        check(f"the page's row of {words!r} starts with {first_word!r}",
              any(f" {first_word} " in f" {line} " for line in found))
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
