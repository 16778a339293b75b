#!/usr/bin/python3
"""camview-serve as its users meet it: a request without a Host line, dot-files in the folder,
a run with an array where one value belongs, short tokens, markup in a URL, HEAD on the live
stream, a live stream that outlasts the request time, a run replaced in place, a run being
written and a run removed and made anew.

Usage: serve_behaviour.py CAMVIEW_SERVE CAMVIEW_RENDER
"""

import os
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import h5py
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hostile_requests import REQUEST_TIME, Server, connect, exchange, get  # noqa: E402

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def render(tool, *args):
    subprocess.run([tool, *map(str, args)], check=True, stdout=subprocess.DEVNULL)


class Events:
    """The live stream of a run (or of the target), read as it comes: each data line with the
    time it came."""

    def __init__(self, address, run, target=None):
        self.socket = connect(address)
        target = target or f"/run/{run}/events"
        self.socket.sendall(f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
        self.buffer = b""
        self.data = []  # (seconds since the start, the line after "data: ")
        self.comments = 0
        self.closed = False
        self.started = time.monotonic()

    def read_for(self, seconds):
        deadline = time.monotonic() + seconds
        while not self.closed and time.monotonic() < deadline:
            self.socket.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                chunk = self.socket.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                chunk = b""
            if not chunk:
                self.closed = True
                break
            self.buffer += chunk
            now = time.monotonic() - self.started
            for line in self.buffer.split(b"\n")[:-1]:
                if line.startswith(b"data: "):
                    self.data.append((now, line[6:].decode()))
                elif line.startswith(b": "):
                    self.comments += 1
            self.buffer = self.buffer[self.buffer.rfind(b"\n") + 1:]

    def wait_for(self, text, seconds):
        """Reads until a data line holds text; whether one did in time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not self.closed:
            if any(text in line for _, line in self.data):
                return True
            self.read_for(0.1)
        return any(text in line for _, line in self.data)

    def close(self):
        self.socket.close()


def read_for(s, seconds, until=None):
    """What a connection sends within the time, or until it has sent `until`: (the bytes,
    whether it closed)."""
    answer = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not (until and until in answer):
        s.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            continue
        except OSError:
            return answer, True
        if not chunk:
            return answer, True
        answer += chunk
    return answer, False


def picture(address, run):
    status, _, body = get(address, f"/run/{run}/picture.png?record=1")
    check(f"the picture of {run}", status, 200)
    return body


def requests_of_users(address, folder):
    # HTTP/1.0 needs no Host line: a client that sends none is refused, and the server goes on.
    status, _, _ = exchange(address, b"GET / HTTP/1.0\r\n\r\n")
    check("GET / HTTP/1.0 without a Host line", status, 403)
    check("the server after a request without a Host line", get(address, "/")[0], 200)

    # Dot-files are a writer's own business (a run before its rename): never listed or served.
    _, _, index = get(address, "/")
    check("the index without the dot-files", b".draft" in index, False)
    check("the index with the run", b"bench.h5" in index, True)
    for target in ("/run/.draft.h5", "/run/.draft.h5/picture.png", "/run/.draft.h5/events",
                   "/record/.draft.rec"):
        check(f"GET {target}", get(address, target)[0], 404)

    # A run with an array of 100,000 values where one belongs: refused with its reason, and
    # the server goes on.
    for target in ("/run/array.h5", "/run/array.h5/picture.png", "/run/array.h5/events"):
        status, _, body = get(address, target)
        check(f"GET {target}", status, 422)
        check(f"GET {target} says why", b"not one value" in body, True)
    check("the index after the array run", get(address, "/")[0], 200)

    # Markup in a URL comes back in the error page as text.
    status, _, body = get(address, "/<script>alert(1)</script>")
    check("a URL of markup is not found", status, 404)
    check("the URL's markup in the 404 page", b"<script>alert" in body, False)
    check("the URL in the 404 page, as text", b"&lt;script&gt;alert(1)" in body, True)

    # HEAD on the live stream: its headers and no body, and where the connection is kept,
    # the next request on it answered in step.
    with connect(address) as s:
        s.sendall(b"HEAD /run/bench.h5/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        # Read to the end of the answer's head, well within the idle time that would end the
        # connection kept alive.
        answer, closed = read_for(s, REQUEST_TIME / 2, until=b"\r\n\r\n")
        time.sleep(0.2)
        more, closed = read_for(s, 0.1)
        answer += more
        head, _, rest = answer.partition(b"\r\n\r\n")
        check("HEAD on the live stream", head.split(b"\r\n")[0], b"HTTP/1.1 200 OK")
        check("HEAD on the live stream is a stream", b"text/event-stream" in head, True)
        check("a body after the HEAD reply", rest, b"")
        if not closed:
            s.sendall(b"GET /static/camview.css HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      b"Connection: close\r\n\r\n")
            answer, _ = read_for(s, REQUEST_TIME)
            check("the answer after HEAD on the same connection",
                  answer.split(b"\r\n")[0], b"HTTP/1.1 200 OK")
            check("... is the style sheet", b"text/css" in answer.partition(b"\r\n\r\n")[0], True)

    # A live stream lasts as long as its client: the request time bounds a request's
    # headers, never an answer being sent.
    events = Events(address, "bench.h5")
    events.read_for(3 * REQUEST_TIME)
    check("a live stream after three times the request time is open", events.closed, False)
    check("... and said the count", [line for _, line in events.data][:1],
          ['{"count":3,"being_written":false}'])
    check("... and that it is still there", events.comments >= 2, True)
    events.close()


def replaced_in_place(address, folder, work, render_tool):
    # Another run written over the same file (a copy, not a rename): its picture, not the
    # old one, even though the name, and perhaps the size, are the same.
    before = picture(address, "replaced.h5")
    check("the two runs' pictures differ", before != picture(address, "other.h5"), True)
    with open(os.path.join(work, "other.h5"), "rb") as f:
        other = f.read()
    with open(os.path.join(folder, "replaced.h5"), "r+b") as f:
        f.write(other)
        f.truncate()
    after = picture(address, "replaced.h5")
    check("the picture of a run replaced in place", after == picture(address, "other.h5"), True)


def live(address, folder, render_tool):
    run = os.path.join(folder, "live.h5")
    render(render_tool, "--run", run, "--keys", "c", "--records", 1)
    # A writer that keeps the run open while it adds records as fast as it can, for 3 s: the
    # page hears of them as they come, but at most 4 times a second.
    events = Events(address, "live.h5")
    check("the live stream starts with the count", events.wait_for('"count":1,', 5), True)
    writer = subprocess.Popen([render_tool, "--run", run, "--append", "--keys", "c", "--records",
                               "30000", "--duration", "3s"], stdout=subprocess.DEVNULL)
    while writer.poll() is None:
        events.read_for(0.2)
    written_for = time.monotonic() - events.started
    with h5py.File(run, "r", locking=False) as f:
        final = len(f["read_at"])
    events.wait_for(f'"count":{final},"being_written":false', 5)
    counts = [int(line.split(",")[0].split(":")[1]) for _, line in events.data]
    check("the last count", counts[-1:], [final])
    during = [c for c in counts if 1 < c < final]
    check(f"counts heard while the run was written ({counts})", len(during) >= 3, True)
    check("the counts only grow", counts, sorted(counts))
    heard = len([t for t, _ in events.data if t <= written_for])
    check(f"events at most 4 a second: {heard} in {written_for:.1f} s",
          heard <= 4 * written_for + 2, True)

    # The run removed and written anew under its name: the stream follows the new file.
    os.remove(run)
    time.sleep(0.5)
    render(render_tool, "--run", run, "--keys", "c", "--records", 2)
    check("the stream after the run was made anew", events.wait_for('"count":2,', 5), True)
    render(render_tool, "--run", run, "--append", "--keys", "c", "--records", 1)
    check("... and after it grew", events.wait_for('"count":3,', 5), True)
    events.close()


def one_stream_of_runs(address, folder, render_tool):
    """/events follows several runs in one stream, each event naming its run by its place."""
    for name in ("one.h5", "two.h5"):
        render(render_tool, "--run", os.path.join(folder, name), "--keys", "c", "--records", 1)
    with open(os.path.join(folder, "damaged.h5"), "wb") as f:
        f.write(b"\x89HDF\r\n\x1a\n" + b"\xff" * 4000)
    events = Events(address, None, "/events?run=one.h5&run=damaged.h5&run=two.h5&run=nothing.h5")
    for said in ('{"run":0,"count":1,', '{"run":1,"refused":422}', '{"run":2,"count":1,',
                 '{"run":3,"refused":404}'):
        check(f"the stream of four runs says {said}", events.wait_for(said, 5), True)
    render(render_tool, "--run", os.path.join(folder, "two.h5"), "--append", "--keys", "c",
           "--records", 2)
    check("... and the second run grown", events.wait_for('{"run":2,"count":3,', 5), True)
    check("... and nothing more of the first", [l for _, l in events.data if '"run":0' in l],
          ['{"run":0,"count":1,"being_written":false}'])
    events.close()
    for target, status in [("/events", 400), ("/events?run=nothing.h5&run=damaged.h5", 404),
                           ("/events?" + "&".join(["run=one.h5"] * 65), 400),
                           ("/events?run=../one.h5", 400)]:
        check(f"GET {target[:60]}", get(address, target)[0], status)


def many_followers(address):
    """Streams are counted apart from other connections: 300 followers behind two addresses
    (each a tunnel's end) all follow, and each can still fetch its pictures; pipelined requests
    on one kept-alive connection are each answered."""
    followers = []
    for i in range(300):
        source = "127.0.0.2" if i % 2 else "127.0.0.3"
        s = connect(address, source)
        s.sendall(b"GET /run/bench.h5/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        followers.append(s)
    # One deadline for all of them, so that a slow server costs seconds, not one each.
    deadline = time.monotonic() + 20
    heard = sum(b'"count":3,' in read_for(s, max(0.01, deadline - time.monotonic()),
                                          b'"count":3,')[0] for s in followers)
    check("followers of 300 that heard the count", heard, 300)
    for source in ("127.0.0.2", "127.0.0.3"):
        check(f"a picture beside 150 followers behind {source}",
              get(address, "/run/bench.h5/picture.png", source=source)[0], 200)
    # Past the streams one address may hold, a stream is refused with a status, and the
    # other requests of that address are still answered.
    more = [connect(address, "127.0.0.2") for _ in range(107)]
    for s in more:
        s.sendall(b"GET /run/bench.h5/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
    statuses = []
    deadline = time.monotonic() + 20
    for s in more:
        s.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            statuses.append(s.recv(4096).split(b" ")[1])
        except (OSError, IndexError):
            statuses.append(b"none")
    check("the streams past 256 from one address", sorted(set(statuses)), [b"200", b"503"])
    check("... of which refused", statuses.count(b"503"), 1)
    check("a picture from that address even so",
          get(address, "/run/bench.h5/picture.png", source="127.0.0.2")[0], 200)
    for s in followers + more:
        s.close()

    with connect(address) as s:
        s.sendall(b"GET /static/camview.css HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" * 4)
        answers = b""
        deadline = time.monotonic() + 5
        while answers.count(b"HTTP/1.1 200") < 4 and time.monotonic() < deadline:
            s.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                chunk = s.recv(65536)
            except socket.timeout:
                break
            if not chunk:
                break
            answers += chunk
    check("four pipelined requests answered", answers.count(b"HTTP/1.1 200"), 4)
    check("... on a connection kept alive", b"Connection: close" in answers, False)


def short_of_descriptors(server, folder, render_tool):
    """With its descriptors short, the server says a failure, never a count of 0 nor a damaged
    file, and reads again once they are back."""
    render(render_tool, "--run", os.path.join(folder, "short.h5"), "--keys", "c", "--records", 2)
    pid = server.process.pid
    limits = resource.prlimit(pid, resource.RLIMIT_NOFILE)
    # The connections of the tests before are let go a moment after they close: count the
    # server's descriptors once they hold still.
    open_now = len(os.listdir(f"/proc/{pid}/fd"))
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        time.sleep(0.3)
        before, open_now = open_now, len(os.listdir(f"/proc/{pid}/fd"))
        if open_now == before:
            break
    # Room for the request's connection and nothing more.
    resource.prlimit(pid, resource.RLIMIT_NOFILE, (open_now + 1, limits[1]))
    try:
        # Read for a bounded time: were the run followed after all, its stream would not end.
        with connect(server.address) as s:
            s.sendall(f"GET /run/short.h5/events HTTP/1.1\r\nHost: {'%s:%d' % server.address}\r\n"
                      "Connection: close\r\n\r\n".encode())
            answer, _ = read_for(s, 5)
        status = int(answer.split(b" ", 2)[1]) if answer.startswith(b"HTTP/") else 0
        check("the stream, short of descriptors", status, 503)
        check("... says why", b"no file descriptor free" in answer, True)
        status, _, body = get(server.address, "/")
        check("the index, short of descriptors", b"not an HDF5 file" in body, False)
    finally:
        resource.prlimit(pid, resource.RLIMIT_NOFILE, limits)
    events = Events(server.address, "short.h5")
    check("the stream, descriptors back", events.wait_for('"count":2,', 5), True)
    events.close()
    status, _, body = get(server.address, "/")
    check("the index, descriptors back", (status, b"no file descriptor" in body), (200, False))


def token_files(serve_tool, work, folder):
    for token, why in [("abc", "a token of 3 letters"), ("a" * 15, "a token of 15 letters"),
                       ("", "an empty token file"),
                       ("k3y with spaces in it", "a token with spaces"),
                       ("x" * 257, "a token of 257 letters")]:
        token_file = os.path.join(work, "token")
        with open(token_file, "w") as f:
            f.write(token + "\n")
        os.chmod(token_file, 0o600)
        try:
            refused = subprocess.run([serve_tool, "--listen", "127.0.0.1:0", "--token-file",
                                      token_file, folder], capture_output=True, text=True,
                                     timeout=5)
            check(f"--token-file with {why}", refused.returncode, 2)
            check(f"... says why", "16 to 256" in refused.stderr, True)
        except subprocess.TimeoutExpired:
            failures.append(f"--token-file with {why}: the server started")
    # A right token in a file that others may read or write is a secret no longer.
    token_file = os.path.join(work, "token")
    with open(token_file, "w") as f:
        f.write("k3y-0f-th1s-s3rver-only\n")
    for mode in (0o644, 0o640, 0o602, 0o666):
        os.chmod(token_file, mode)
        refused = subprocess.run([serve_tool, "--listen", "127.0.0.1:0", "--token-file",
                                  token_file, folder], capture_output=True, text=True, timeout=5)
        check(f"--token-file of mode {mode:o}", refused.returncode, 2)
        check(f"... says why", f"(mode 0{mode:o}): chmod 600 it" in refused.stderr, True)


def main():
    serve_tool, render_tool = sys.argv[1:3]
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 4096)), hard))
    work = tempfile.mkdtemp(prefix="camview-serve-behaviour-")
    try:
        folder = os.path.join(work, "served")
        os.mkdir(folder)
        render(render_tool, "--run", os.path.join(folder, "bench.h5"), "--keys", "c", "--records",
               3)
        shutil.copy(os.path.join(folder, "bench.h5"), os.path.join(folder, ".draft.h5"))
        render(render_tool, "--keys", "r", "--keep-records", folder)
        for name in os.listdir(folder):
            if name.endswith(".rec"):
                shutil.copy(os.path.join(folder, name), os.path.join(folder, ".draft.rec"))
        render(render_tool, "--run", os.path.join(folder, "replaced.h5"), "--keys", "c",
               "--records", 2, "--sim-signal", "chirp")
        render(render_tool, "--run", os.path.join(work, "other.h5"), "--keys", "c", "--records", 2,
               "--sim-signal", "drift")
        shutil.copy(os.path.join(work, "other.h5"), os.path.join(folder, "other.h5"))
        shutil.copy(os.path.join(folder, "bench.h5"), os.path.join(folder, "array.h5"))
        with h5py.File(os.path.join(folder, "array.h5"), "r+") as f:
            f.attrs["samples"] = np.full(100000, 4096, np.int16)

        token_files(serve_tool, work, folder)
        server = Server(serve_tool, [folder])
        try:
            requests_of_users(server.address, folder)
            replaced_in_place(server.address, folder, work, render_tool)
            live(server.address, folder, render_tool)
            one_stream_of_runs(server.address, folder, render_tool)
            many_followers(server.address)
            short_of_descriptors(server, folder, render_tool)
            check("the server, after all", get(server.address, "/")[0], 200)
            # Four clients reading downloads a little at a time hold back no ending.
            slow = []
            for target in ("bars.csv", "bars.csv", "bars.h5", "timemaps.svg?last=5000"):
                client = connect(server.address)
                client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                client.sendall(f"GET /run/live.h5/{target} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
                client.recv(100)
                slow.append(client)
            started = time.monotonic()
            code, _ = server.stop()
            check("the server ends on SIGTERM", code, 0)
            check("... within a second or so, beside slow downloads", time.monotonic() - started < 3, True)
            for client in slow:
                client.close()
        finally:
            if server.process.poll() is None:
                server.process.kill()
                server.process.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        return 1
    print("camview-serve answered as its users need")
    return 0


if __name__ == "__main__":
    sys.exit(main())
