#!/usr/bin/python3
"""What camview-serve reads and how long it holds on to it: everything served names the run
as the command does, a run that cannot be read is refused with 422 by every part, a run
rewritten in place is served as it is now, and a run followed is forgotten with its last
stream, so that one run after another can be followed without end.

Usage: serve_reading.py CAMVIEW_SERVE CAMVIEW_RENDER   (exit 77: skipped, h5py is missing)
"""

import http.client
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "runs"))
from crafted_runs import h5py  # noqa: E402  (ends the test with 77 without h5py)
from hostile_requests import Server, check, connect, failures  # noqa: E402

FOLLOWED_ONE_AFTER_ANOTHER = 300


def get(address, target, method="GET"):
    """(status, headers, body) of a request; a streamed body taken whole."""
    connection = http.client.HTTPConnection(*address, timeout=20)
    try:
        connection.request(method, target)
        answer = connection.getresponse()
        return answer.status, answer.getheaders(), answer.read()
    finally:
        connection.close()


def watches(pid):
    """(inotify instances, watches in them) of the process."""
    instances = watched = 0
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            if "inotify" not in os.readlink(f"/proc/{pid}/fd/{fd}"):
                continue
            with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                watched += sum(line.startswith("inotify wd:") for line in info)
            instances += 1
        except OSError:
            pass
    return instances, watched


def settled(pid, expected):
    """The watches once they are `expected`, or as they are after five seconds."""
    deadline = time.monotonic() + 5
    while (now := watches(pid)) != expected and time.monotonic() < deadline:
        time.sleep(0.02)
    return now


def first_event(address, name):
    """Opens the run's event stream: its connection, once the first event has come."""
    s = connect(address)
    s.sendall(f"GET /run/{name}/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
    said = b""
    # "data:" alone is in the policy header too.
    while (at := said.find(b"data: {")) < 0 or b"}\n\n" not in said[at:]:
        chunk = s.recv(4096)
        if not chunk:
            break
        said += chunk
    return s, said


def main():
    serve_tool, render_tool = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="camview-serve-reading-")
    try:
        run(serve_tool, render_tool, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        return 1
    print("camview-serve names its runs, refuses bad ones, and forgets those it followed")
    return 0


def render(render_tool, *args, cwd=None):
    subprocess.run([render_tool, *args], check=True, stdout=subprocess.DEVNULL, cwd=cwd)


def run(serve_tool, render_tool, work):
    folder = os.path.join(work, "served")
    os.mkdir(folder)
    render(render_tool, "--run", "bench.h5", "--keys", "c", "--records", "3", cwd=folder)
    render(render_tool, "--run", "drift.h5", "--sim-signal", "drift", "--keys", "c",
           "--records", "2", cwd=folder)
    # Record 2 of an otherwise good run is damaged: its chunk inflates to nothing.
    shutil.copy(os.path.join(folder, "bench.h5"), os.path.join(folder, "bad.h5"))
    with h5py.File(os.path.join(folder, "bad.h5"), "r+") as f:
        f["codes"].id.write_direct_chunk((1, 0), b"not a deflated record", filter_mask=0)
    # And one whose last record is.
    shutil.copy(os.path.join(folder, "bench.h5"), os.path.join(folder, "last-bad.h5"))
    with h5py.File(os.path.join(folder, "last-bad.h5"), "r+") as f:
        f["codes"].id.write_direct_chunk((2, 0), b"not a deflated record", filter_mask=0)
    with open(os.path.join(folder, "damaged.h5"), "wb") as f:
        f.write(b"\x89HDF\r\n\x1a\n" + b"\xff" * 4000)
    render(render_tool, "bench.h5", "--bars-csv", os.path.join(work, "bars.csv"), cwd=folder)

    command_lines(serve_tool, folder)
    drawn_at_once(serve_tool, folder)
    server = Server(serve_tool, [folder])
    try:
        served(server, folder, work)
        followed(server, folder)
        code, _ = server.stop()
        check("the server ends on SIGTERM", code, 0)
    finally:
        if server.process.poll() is None:
            server.process.kill()
            server.process.wait()


def command_lines(serve_tool, folder):
    """Its options are the option table's, after its argument too, each refusal said."""
    for args, status, said in [
            ([], 2, "camview-serve: name a run file or a folder to serve\n"),
            ([folder, folder], 2, f"one run or folder at a time: {folder} is one too many"),
            ([folder, "--request-time", "0"], 2,
             "--request-time: a whole number of seconds from 1 to 300"),
            ([folder, "--listen", "1.2.3.4:8583"], 2, "--listen 1.2.3.4 is not the loopback"),
            ([folder, "--listen", "nowhere"], 2, "camview-serve: --listen: "),
            (["--bogus", folder], 2, "unknown option --bogus"),
            (["--help"], 0, "Usage: camview-serve [OPTION]... RUN.h5|FOLDER\n"),
            (["--version"], 0, "camview-serve ")]:
        ran = subprocess.run([serve_tool, *args], capture_output=True, text=True, timeout=10)
        check(f"camview-serve {args}", (ran.returncode, said in ran.stdout + ran.stderr),
              (status, True))
    # An option after the folder.
    process = subprocess.Popen([serve_tool, folder, "--listen", "127.0.0.1:0"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    check("--listen after the folder", " at http://127.0.0.1:" in process.stdout.readline(), True)
    process.terminate()
    check("... and it ends on SIGTERM", process.wait(timeout=10), 0)


def unnumbered(svg):
    """The SVG without the numbers cairo gives its images and surfaces in the order a
    process makes them."""
    return re.sub(rb"(image|surface|clip|pattern|mask|source)\d+", rb"\1", svg)


def drawn_at_once(serve_tool, folder):
    """Figures drawn on many threads at once are each the one drawn alone (by a server of
    its own, one at a time): they share neither their texts nor the fonts, which the last to
    finish lets go."""
    targets = [f"/run/bench.h5/figure.svg?record={k}&x={x}" for k in (1, 2, 3) for x in (0, 2)]
    targets += [f"/run/bench.h5/timemaps.svg?last={n}" for n in (1, 2, 3)]
    together = {}

    def fetch(target):
        try:
            together[target] = get(server.address, target)
        except OSError as error:  # a server that fell over
            together[target] = (0, [], str(error).encode())

    server = Server(serve_tool, [folder])
    try:
        threads = [threading.Thread(target=fetch, args=(t,)) for t in targets for _ in (0, 1)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        server.stop()
    server = Server(serve_tool, [folder])
    try:
        for target in targets:
            alone = get(server.address, target)
            check(f"{target} drawn among others", (together[target][0],
                  unnumbered(together[target][2]) == unnumbered(alone[2])), (200, True))
    finally:
        server.stop()


def served(server, folder, work):
    address = server.address
    # The run by its name in all that is served, as the command names it.
    status, _, body = get(address, "/run/bench.h5/record.rec?record=2")
    check("record.rec names its run", (status, b"# run: bench.h5\n" in body), (200, True))
    _, _, body = get(address, "/run/bench.h5/figure.svg?record=2")
    check("the figure's title names its run", b"record 2 of bench.h5" in body, True)
    with open(os.path.join(work, "bars.csv"), "rb") as f:
        check("bars.csv is the command's, its source file line too",
              get(address, "/run/bench.h5/bars.csv")[2], f.read())
    status, _, body = get(address, "/run/bench.h5/bars.h5")
    with open(os.path.join(work, "bars.h5"), "wb") as f:
        f.write(body)
    with h5py.File(os.path.join(work, "bars.h5"), "r") as f:
        check("bars.h5 is whole and names its source", (status, f["amplitude"].shape,
              f.attrs["source"]), (200, (3, 64), "bench.h5"))

    # A run that cannot be read, or a record of it that cannot: 422 from every part, the
    # other records of it served.
    for target, status in [("/run/bad.h5/facts?record=1", 200),
                           ("/run/bad.h5/picture.png?record=3", 200),
                           ("/run/bad.h5/facts?record=2", 422),
                           ("/run/bad.h5/picture.png?record=2", 422),
                           ("/run/bad.h5/bars.csv", 422),
                           ("/run/bad.h5/bars.h5", 422),
                           ("/run/bad.h5/bars.csv?first=3", 200),
                           ("/run/damaged.h5/facts", 422),
                           ("/run/damaged.h5/bars.csv", 422),
                           ("/run/damaged.h5/bars.h5", 422),
                           ("/run/damaged.h5/events", 422),
                           ("/run/bench.h5/bars.csv?first=2&last=9", 404),
                           ("/run/missing.h5/bars.csv", 404),
                           ("/run/missing.h5/events", 404)]:
        got, _, body = get(address, target)
        check(f"GET {target}", got, status)
        if status == 422:
            check(f"GET {target} says why", b"cannot read" in body or b"not a camview run" in body,
                  True)

    # A record that cannot be read still has its page: the way to the others, and the reason
    # in place of its chart; asked for by its number, the status says so.
    for target, status, drawn in [("/run/last-bad.h5", 200, False),
                                  ("/run/last-bad.h5?record=3", 422, False),
                                  ("/run/last-bad.h5?record=2", 200, True),
                                  ("/run/bad.h5?record=2", 422, False)]:
        got, _, body = get(address, target)
        page = body.decode()
        check(f"GET {target}", got, status)
        for link in ("first", "previous", "next", "last", "newest"):
            check(f"GET {target}: its {link} link", f'id="{link}" href=' in page, True)
        check(f"GET {target}: its chart", 'src="/run/' in page[page.find('id="chart"'):][:200], drawn)
        check(f"GET {target}: why there is none",
              re.search(r'<p id="unreadable" class="error">Record \d cannot be read: cannot read',
                        page) is not None, not drawn)

    # A run rewritten in place keeps its inode: its picture and facts are of what it holds now.
    path = os.path.join(folder, "rewritten.h5")
    shutil.copy(os.path.join(folder, "bench.h5"), path)
    before = get(address, "/run/rewritten.h5/picture.png?record=1")[2]
    check("the picture before", before, get(address, "/run/bench.h5/picture.png?record=1")[2])
    with open(os.path.join(folder, "drift.h5"), "rb") as f:
        drift = f.read()
    with open(path, "r+b") as f:
        f.write(drift)
        f.truncate()
    check("the picture of the run rewritten in place",
          get(address, "/run/rewritten.h5/picture.png?record=1")[2] ==
          get(address, "/run/drift.h5/picture.png?record=1")[2], True)
    check("its facts", b'"count":2,' in get(address, "/run/rewritten.h5/facts")[2], True)


def followed(server, folder):
    address, pid = server.address, server.process.pid
    # Asked only whether a run could be followed, the server follows nothing.
    check("HEAD on events", get(address, "/run/bench.h5/events", method="HEAD")[0], 200)
    check("... watches nothing", settled(pid, (1, 0)), (1, 0))
    stream, said = first_event(address, "bench.h5")
    check("a stream's first event", b'data: {"count":3,' in said, True)
    check("... watches the run and its folder", settled(pid, (1, 2)), (1, 2))
    another, _ = first_event(address, "bench.h5")
    check("a second stream of it watches nothing more", settled(pid, (1, 2)), (1, 2))
    stream.close()
    check("... nor less when the first leaves", settled(pid, (1, 2)), (1, 2))
    another.close()
    check("the run is forgotten with its last stream", settled(pid, (1, 0)), (1, 0))

    # One run after another, each followed and left: the next is still followed, and none
    # is left watched (a stream looks for its client a few times a second).
    for i in range(FOLLOWED_ONE_AFTER_ANOTHER + 1):
        shutil.copy(os.path.join(folder, "drift.h5"), os.path.join(folder, f"day-{i}.h5"))
    for i in range(FOLLOWED_ONE_AFTER_ANOTHER):
        s, _ = first_event(address, f"day-{i}.h5")
        s.close()
        if i % 50 == 49:
            settled(pid, (1, 0))
    s, said = first_event(address, f"day-{FOLLOWED_ONE_AFTER_ANOTHER}.h5")
    check(f"run {FOLLOWED_ONE_AFTER_ANOTHER + 1} followed after as many left",
          said[said.find(b"data: {"):][:17], b'data: {"count":2,')
    s.close()
    check("... and forgotten in its turn", settled(pid, (1, 0)), (1, 0))
    # A run followed grows in its stream.
    stream, said = first_event(address, "drift.h5")
    subprocess.run([sys.argv[2], "--run", os.path.join(folder, "drift.h5"), "--append", "--keys",
                    "c", "--records", "1"], check=True, stdout=subprocess.DEVNULL)
    said = b""
    deadline = time.monotonic() + 10
    while b'"count":3,' not in said and time.monotonic() < deadline:
        try:
            said += stream.recv(4096)
        except socket.timeout:
            break
    check("a followed run's new record is told", b'"count":3,' in said, True)
    stream.close()


if __name__ == "__main__":
    sys.exit(main())
