#!/usr/bin/python3
"""camview-serve with the names a folder holds: the index lists every run in the order of its
name's bytes, paged and saying so; each name is escaped in the pages and percent-encoded in
their links, and every route of such a name answers; a name that decodes to something that
could name no file of the folder is refused with its reason.

Usage: serve_names.py CAMVIEW_SERVE CAMVIEW_RENDER
"""

import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hostile_requests import Server, check, connect, failures, get  # noqa: E402

# Spaces, brackets, capitals, letters of UTF-8 and a byte that is not, markup, what a URL
# gives a meaning to, a line break, and a name as long as the file system allows.
NAMES = [b"run 1.h5", "Lauf-ü.h5".encode(), b"run(2).h5", b"RUN3.H5", b"lat\xfc.h5",
         b"q\"<i>&amp;'.h5", b"a+b%41#?x=1&y.h5", b"new\nline.h5", b"x" * 252 + b".h5"]
RECORD_NAME = b"rec ord #1.rec"
MANY = 10050
A_PAGE = 500


class Links(html.parser.HTMLParser):
    """The links of a page (a href, img src, form action, button formaction), each link's
    text, and the body's data-run."""

    def __init__(self, text):
        super().__init__()
        self.targets, self.texts, self.run, self._open = [], [], None, None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for key in ("href", "src", "action", "formaction"):
            if attrs.get(key):
                self.targets.append(attrs[key])
        if tag == "a":
            self._open = [attrs.get("href"), ""]
        if tag == "body":
            self.run = attrs.get("data-run")

    def handle_data(self, data):
        if self._open is not None:
            self._open[1] += data

    def handle_endtag(self, tag):
        if tag == "a" and self._open is not None:
            self.texts.append(tuple(self._open))
            self._open = None


def page(address, target):
    status, headers, body = get(address, target)
    return status, headers, Links(body.decode("utf-8")), body.decode("utf-8")


def encoded(name):
    return urllib.parse.quote(name, safe="-._~")


def first_event(address, target):
    with connect(address) as s:
        s.sendall(f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
        said = b""
        while b"}\n\n" not in said[said.find(b"data: {"):] or b"data: {" not in said:
            chunk = s.recv(4096)
            if not chunk:
                break
            said += chunk
    return said[said.find(b"data: {"):].split(b"\n")[0]


def main():
    serve_tool, render_tool = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="camview-serve-names-")
    try:
        odd_names(serve_tool, render_tool, work)
        paged(serve_tool, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        return 1
    print("camview-serve lists, links and serves every name, and refuses unsafe ones")
    return 0


def odd_names(serve_tool, render_tool, work):
    folder = os.path.join(work, "odd")
    os.mkdir(folder)
    run = os.path.join(folder, "bench.h5")
    subprocess.run([render_tool, "--run", run, "--keys", "c", "--records", "3"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([render_tool, "--keys", "r", "--keep-records", folder], check=True,
                   stdout=subprocess.DEVNULL)
    record = next(n for n in os.listdir(folder) if n.endswith(".rec"))
    os.rename(os.path.join(folder, record), os.path.join(folder.encode(), RECORD_NAME))
    for name in NAMES:
        shutil.copy(run, os.path.join(folder.encode(), name))
    server = Server(serve_tool, [folder])
    try:
        served(server.address)
    finally:
        server.stop()


def served(address):
    status, _, index, _ = page(address, "/")
    check("the index", status, 200)
    listed = dict(index.texts)
    for name in NAMES + [RECORD_NAME]:
        shown = name.decode("utf-8", "replace")
        kind = "run" if name.endswith((b".h5", b".H5")) else "record"
        href = f"/{kind}/{encoded(name)}"
        check(f"{name!r} is listed, its link encoded and its text escaped", listed.get(href),
              shown)
        status, headers, links, _ = page(address, href)
        check(f"{name!r}: its page", status, 200)
        # Every link and picture of its page, the downloads and figures too.
        asked = [t for t in links.targets if t.startswith(f"/{kind}/")]
        check(f"{name!r}: its page links its parts", len(asked) >= (8 if kind == "run" else 4),
              True)
        for target in asked:
            status, headers, body = get(address, target)
            check(f"{name!r}: GET {target}", status, 200)
            disposition = dict(headers).get("content-disposition", [""])[0]
            if disposition:
                stem = name.decode("utf-8", "replace").rsplit(".", 1)[0]
                check(f"{name!r}: {target} is named", disposition.split("filename*=UTF-8''")[-1]
                      .startswith(encoded(stem.encode())), True)
        if kind == "run":
            check(f"{name!r}: the page's run as its links carry it", links.run, encoded(name))
            check(f"{name!r}: followed by the pages' stream",
                  first_event(address, f"/events?run={links.run}"),
                  b'data: {"run":0,"count":3,"being_written":false}')
            check(f"{name!r}: followed by its own stream",
                  first_event(address, f"/run/{encoded(name)}/events"),
                  b'data: {"count":3,"being_written":false}')

    # Decoded once, and looked at again as the name it is.
    for target, status, reason in [
        ("/run/a%2Fb.h5", 400, b"holds no"),
        ("/run/..%2Fsecret.h5", 400, b"holds no"),
        ("/run/bench.h5%2Fpicture.png", 400, b"holds no"),
        ("/run/%2e%2e", 400, b"name no file"),
        ("/record/%2E", 400, b"name no file"),
        ("/run/bench.h5%00.h5", 400, b"NUL"),
        ("/run/bench.h5%00.h5/picture.png", 400, b"NUL"),
        ("/run/" + "x" * 253 + ".h5", 400, b"at most 255 bytes"),
        ("/events?run=..%2Fsecret.h5", 400, b"holds no"),
        ("/events?run=bench.h5&run=a%00.h5", 400, b"NUL"),
        ("/run/..%252fsecret.h5", 404, b"no such run"),
        ("/run/%2Ehidden.h5", 404, b"no such run"),
        ("/run/bench%2Eh5", 200, b"bench.h5"),
        ("/run/run+1.h5", 404, b"no such run"),
        ("/events?run=run+1.h5", 200, b'"count":3'),
    ]:
        if target.startswith("/events") and status == 200:
            got, body = 200, first_event(address, target)
        else:
            got, _, body = get(address, target)
        check(f"GET {target}", (got, reason in body), (status, True))


def paged(serve_tool, work):
    # Files with no run in them: the listing alone is looked at.
    folder = os.path.join(work, "many")
    os.mkdir(folder)
    names = [f"{i:05d}.h5".encode() for i in range(MANY - 4)] + [b"Z.h5", b"a.h5", b"\xc3\xa9.h5",
                                                                 b"\xff.h5"]
    for name in reversed(names):
        open(os.path.join(folder.encode(), name), "wb").close()
    server = Server(serve_tool, [folder])
    try:
        seen, target, pages = [], "/", 0
        while target and pages < 30:
            pages += 1
            status, _, links, body = page(server.address, target)
            check(f"{target}", status, 200)
            shown = [text for href, text in links.texts if href.startswith("/run/")]
            check(f"{target}: at most a page of runs", len(shown) <= A_PAGE, True)
            first = len(seen) + 1
            said = f"runs {first:,}–{len(seen) + len(shown):,} of {MANY:,}"
            check(f"{target} says which runs it shows", said in body, True)
            seen += shown
            following = [href for href, text in links.texts if text == "Next"]
            check(f"{target}: one way on, or none on the last page", len(following),
                  0 if len(seen) >= MANY else 1)
            if pages > 1:
                check(f"{target}: a way back", "Previous" in [t for _, t in links.texts], True)
            target = following[0] if following else None
        check("every run, once each, in the order of the names' bytes", seen,
              [n.decode("utf-8", "replace") for n in sorted(names)])
        last = get(server.address, "/?runs=999")[2].decode()
        check("a page past the last is the last", f"runs 10,001–{MANY:,} of {MANY:,}" in last,
              True)
        check("a page that is not a number", get(server.address, "/?runs=two")[0], 400)
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main())
