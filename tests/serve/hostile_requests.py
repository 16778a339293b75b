#!/usr/bin/python3
"""camview-serve against hostile requests: each gets its status, nothing outside the served
folder is ever sent, and the server goes on answering.

Usage: hostile_requests.py CAMVIEW_SERVE CAMVIEW_RENDER
"""

import os
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SECRET = b"outside-the-folder-7f3a"
TOKEN = "k3y-0f-th1s-s3rver-only"
REQUEST_TIME = 2  # --request-time: seconds for a request's headers, and idle


class Server:
    def __init__(self, tool, args, listen="127.0.0.1:0"):
        self.process = subprocess.Popen([tool, "--listen", listen, "--request-time",
                                         str(REQUEST_TIME), *args],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        if " at http://" not in line:
            raise SystemExit(f"camview-serve did not start: {line}{self.process.stderr.read().decode()}")
        address = line.split(" at http://")[1].split("/")[0]
        host, port = address.rsplit(":", 1)
        self.address = (host, int(port))

    def stop(self):
        self.process.terminate()
        out, err = self.process.communicate(timeout=10)
        return self.process.returncode, out + err


def connect(address, source=None):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if source is not None:
        s.bind((source, 0))
    s.settimeout(10)
    s.connect(address)
    return s


def exchange(address, raw, source=None):
    """Sends raw bytes, reads the whole answer: (status, headers, body)."""
    with connect(address, source) as s:
        try:
            s.sendall(raw)
        except (BrokenPipeError, ConnectionResetError):
            pass
        answer = b""
        try:
            while chunk := s.recv(65536):
                answer += chunk
        except ConnectionResetError:
            pass
    head, _, body = answer.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1]) if lines[0].startswith("HTTP/") else 0
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers.setdefault(name.strip().lower(), []).append(value.strip())
    return status, headers, body


def get(address, target, headers=None, method="GET", source=None, host=None):
    """A request of its own connection; Host is the server's address unless given."""
    headers = [f"Host: {host or '%s:%d' % address}", *(headers or ())]
    raw = f"{method} {target} HTTP/1.1\r\nConnection: close\r\n"
    raw += "".join(f"{h}\r\n" for h in headers) + "\r\n"
    return exchange(address, raw.encode("latin-1"), source)


failures = []
not_tried = []  # what this machine could not set up: the test then says it skipped


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def main():
    if sys.argv[1] == "--in-namespace":
        return in_namespace(*sys.argv[2:])
    serve_tool, render_tool = sys.argv[1:3]
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 4096)), hard))
    work = tempfile.mkdtemp(prefix="camview-serve-hostile-")
    try:
        run(serve_tool, render_tool, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        return 1
    if not_tried:
        print("skipped: " + "; ".join(not_tried))
        return 77
    print("camview-serve refused every hostile request")
    return 0


def run(serve_tool, render_tool, work):
    folder = os.path.join(work, "served")
    os.mkdir(folder)
    subprocess.run([render_tool, "--run", os.path.join(folder, "bench.h5"), "--keys", "c",
                    "--records", "3"], check=True, stdout=subprocess.DEVNULL)
    # Beside the folder: a run and a record whose bytes must never be sent, and links to them
    # from inside.
    for name in ("secret.h5", "secret.rec"):
        with open(os.path.join(work, name), "wb") as f:
            f.write(SECRET * 100)
    os.symlink(os.path.join(work, "secret.h5"), os.path.join(folder, "outside.h5"))
    os.symlink("../secret.rec", os.path.join(folder, "outside.rec"))
    os.symlink(work, os.path.join(folder, "up.h5"))
    # A hard link to a file outside, a FIFO and a device node: none is opened or quoted.
    with open(os.path.join(work, "secret.txt"), "wb") as f:
        f.write(SECRET * 100)
    os.link(os.path.join(work, "secret.txt"), os.path.join(folder, "linked.rec"))
    os.mkfifo(os.path.join(folder, "pipe.h5"))
    # Damaged runs: the signature and then nothing a run holds; half of a real run.
    with open(os.path.join(folder, "damaged.h5"), "wb") as f:
        f.write(b"\x89HDF\r\n\x1a\n" + b"\xff" * 4000)
    with open(os.path.join(folder, "bench.h5"), "rb") as f:
        whole = f.read()
    with open(os.path.join(folder, "half.h5"), "wb") as f:
        f.write(whole[: len(whole) // 2])

    server = Server(serve_tool, [folder])
    try:
        hostile(server, folder, work, serve_tool)
    finally:
        if server.process.poll() is None:
            server.process.kill()
            server.process.wait()


def hostile(server, folder, work, serve_tool):
    address = server.address
    sent = []

    def answered(target, **kw):
        status, headers, body = get(address, target, **kw)
        sent.append(body)
        return status, headers, body

    # Traversal in every spelling, and names that are no plain name of the folder.
    for target, status in [
        ("/run/../secret.h5", 400),
        ("/run/%2e%2e/secret.h5", 400),
        ("/run/%2E%2E%2Fsecret.h5", 400),
        ("/run/..%2fsecret.h5", 400),
        ("/run/..%252fsecret.h5", 404),
        ("/run/%2fetc%2fpasswd", 400),
        ("/run/.%2e/secret.h5", 400),
        ("/run/..\\secret.h5", 400),
        ("//etc/passwd", 400),
        ("/run//etc/passwd", 400),
        ("/run/bench.h5/../../secret.h5", 400),
        ("/run/./bench.h5", 400),
        ("/run/bench.h5%00.h5", 400),
        ("http://camview/run/../secret.h5", 400),
        ("../secret.h5", 400),
        ("/run/..", 400),
        ("/record/../secret.rec", 400),
        ("/run/outside.h5", 404),
        ("/run/outside.h5/picture.png", 404),
        ("/run/outside.h5/events", 404),
        ("/events?run=outside.h5", 404),
        ("/record/linked.rec", 404),
        ("/run/pipe.h5", 404),
        ("/run/up.h5", 404),
        ("/record/outside.rec", 404),
        ("/record/outside.rec/record.rec", 404),
        ("/run/secret.h5", 404),
        ("/run/.hidden.h5", 404),
        ("/run/bench.h5/picture.png?record=../../secret", 400),
        ("/run/bench.h5/picture.png?record=99", 404),
        ("/run/bench.h5/picture.png?x=999", 400),
        ("/etc/passwd", 404),
    ]:
        check(f"GET {target}", answered(target)[0], status)

    # A damaged run is an error page with the reason, and the server goes on.
    for target in ("/run/damaged.h5", "/run/half.h5", "/run/half.h5/picture.png",
                   "/run/damaged.h5/events"):
        status, _, body = answered(target)
        check(f"GET {target} is refused", status in (404, 422), True)
        check(f"GET {target} says why", len(body) > 20, True)
    status, _, body = answered("/")
    check("the index, after the damaged runs", status, 200)
    check("the index names the damaged run", b"damaged.h5" in body, True)
    check("the index names no link's error", b"symbolic links" in body, False)
    check("the index says why a FIFO is not read", b"pipe.h5: not a regular file" in body, True)

    # Another site's name for this machine (DNS rebinding), or none: refused without a token.
    for host, status in [("evil.example:8583", 403), ("127.0.0.1.evil.example", 403),
                         ("localhost.", 403), ("", 403), ("localhost:8583", 200),
                         ("127.0.0.1", 200), ("[::1]:8583", 200)]:
        check(f"Host: {host}", get(address, "/", host=host or " ")[0], status)

    # Only GET and HEAD, and a request has no body.
    for method in ("POST", "PUT", "DELETE", "OPTIONS", "TRACE", "PATCH", "CONNECT"):
        check(f"{method} /", get(address, "/", method=method)[0], 405)
    check("HEAD /", get(address, "/", method="HEAD")[0], 200)
    check("GET with a body", get(address, "/", headers=("Content-Length: 5",))[0], 400)

    # A request line or a header of 1 MB, refused without taking it all.
    check("a URL of 1 MB", answered("/run/" + "a" * (1 << 20))[0], 414)
    check("a header of 1 MB", answered("/", headers=("X-Long: " + "b" * (1 << 20),))[0], 431)
    # Up to 16 KiB of line and headers are taken, cookies too; past it, one answer says why.
    for what, headers, status in [
        ("a thousand headers", [f"X-{i}: {i}" for i in range(1000)], 431),
        ("a header of 16,000 bytes", ["X-Long: " + "c" * 16000], 200),
        ("a header of 17,000 bytes", ["X-Long: " + "c" * 17000], 431),
        ("250 cookies of 40 bytes", ["Cookie: " + "; ".join(f"c{i}={'x' * 36}" for i in range(250))], 200),
        ("two cookies of 8,200 bytes", ["Cookie: " + "; ".join(f"c{i}={'x' * 8200}" for i in range(2))], 431),
    ]:
        got, _, body = get(address, "/", headers=headers)
        check(what, got, status)
        check(f"{what}: one answer", b"HTTP/1.1" in body, False)
    for count, status in [(1000, 200), (1001, 400), (2000, 400)]:
        query = "&".join(f"a{i}=1" for i in range(count))
        check(f"{count} query arguments", get(address, "/?" + query)[0], status)

    # Every answer carries the security headers and is not kept.
    _, headers, _ = get(address, "/run/bench.h5")
    check("Content-Security-Policy", "script-src 'self'" in headers.get("content-security-policy", [""])[0], True)
    check("X-Content-Type-Options", headers.get("x-content-type-options"), ["nosniff"])
    check("Cache-Control", headers.get("cache-control"), ["no-store"])

    # A thousand connections at once: those over the bounds are closed at once, another
    # client is still served meanwhile, and every one is closed once its time is up.
    flood = []
    for _ in range(1000):
        try:
            flood.append(connect(address))
        except OSError:
            pass
    check("another client during the flood", get(address, "/", source="127.0.0.2")[0], 200)
    deadline = time.monotonic() + 5 * REQUEST_TIME
    open_ones = list(flood)
    while open_ones and time.monotonic() < deadline:
        still = []
        for s in open_ones:
            s.settimeout(0.05)
            try:
                if s.recv(1) != b"":
                    still.append(s)
            except socket.timeout:
                still.append(s)
            except OSError:
                pass
        open_ones = still
    check("connections of the flood left open", len(open_ones), 0)
    for s in flood:
        s.close()
    check("the first client again, after the flood", get(address, "/")[0], 200)

    # A client that sends a byte a second is dropped once its time is up, long before its
    # request is whole.
    request = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"s" * 30 + b"\r\n\r\n"
    slow = connect(address)
    dropped = False
    started = time.monotonic()
    for byte in request:
        try:
            slow.sendall(bytes([byte]))
            slow.settimeout(1.0)
            if slow.recv(1024) in (b"",):
                dropped = True
                break
        except socket.timeout:
            continue
        except OSError:
            dropped = True
            break
    slow.close()
    check("a byte-a-second client is dropped", dropped, True)
    check("... within its time", time.monotonic() - started < 4 * REQUEST_TIME, True)

    check("nothing outside the folder was sent", [b for b in sent if SECRET in b], [])
    code, said = server.stop()
    check("the server ends on SIGTERM", code, 0)

    # A token: every route asks for it, the live stream and the pictures too; it travels in
    # a header or a cookie, never in the URL, and never appears in what the server says.
    token_file = os.path.join(work, "token")
    with open(os.open(token_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
        f.write(TOKEN + "\n")
    server = Server(serve_tool, ["--token-file", token_file, folder])
    try:
        with_token(server, serve_tool, folder)
    finally:
        if server.process.poll() is None:
            server.process.kill()
            server.process.wait()

    # Off the loopback address: in a network namespace of this test's own, where the
    # address is the machine's only other one and nothing outside can reach it.
    namespace = subprocess.run(["unshare", "--net", "/usr/bin/python3", os.path.abspath(__file__),
                                "--in-namespace", serve_tool, folder, token_file],
                               capture_output=True, text=True, timeout=60)
    if namespace.returncode == 77:
        not_tried.append("off the loopback: " + namespace.stdout.strip())
    else:
        check("off the loopback, in a network namespace", namespace.stdout + namespace.stderr, "")



def with_token(server, serve_tool, folder):
    address = server.address
    # The cookie is named for the server's port: another server's of the same host, or one
    # left from a token before, never hides a right credential.
    name = f"camview_token_{address[1]}"
    cookie = f"Cookie: {name}={TOKEN}"
    bearer = f"Authorization: Bearer {TOKEN}"
    for target, headers, status in [
        ("/", (), 401),
        ("/run/bench.h5", (), 401),
        ("/run/bench.h5/events", (), 401),
        ("/run/bench.h5/picture.png", (), 401),
        ("/static/camview.js", (), 401),
        (f"/?token={TOKEN}", (), 401),
        ("/", (f"Cookie: {name}=wrong-token-of-some-length",), 401),
        ("/", (f"Cookie: {name}={TOKEN}x",), 401),
        ("/", (f"Cookie: {name}={TOKEN[:-1]}",), 401),
        ("/", (f"Cookie: camview_token={TOKEN}",), 401),
        ("/", (f"Cookie: {name}1={TOKEN}",), 401),
        ("/", (f"Cookie: {name}=wrong-token-of-some-length", bearer), 200),
        ("/", (f"Cookie: camview_token_1=another-servers-token; {name}={TOKEN}",), 200),
        ("/", (cookie, "Authorization: Bearer not-the-token-at-all"), 200),
        ("/login/check", (f"Cookie: {name}=the-token-before-it-was-changed", bearer), 200),
        ("/", ("Authorization: Bearer not-the-token-at-all",), 401),
        ("/", (f"Authorization: Basic {TOKEN}",), 401),
        ("/login/check", (), 401),
        ("/", (cookie,), 200),
        ("/run/bench.h5/picture.png", (cookie,), 200),
        ("/", (bearer,), 200),
        ("/login", (), 200),
        ("/login.js", (), 200),
    ]:
        check(f"GET {target} {headers}", get(address, target, headers=headers)[0], status)
    status, headers, _ = get(address, "/login/check", headers=(bearer,))
    check("the token handed over", status, 200)
    set_cookie = headers.get("set-cookie", [""])[0]
    check("its cookie", set_cookie, f"{name}={TOKEN}; Path=/; HttpOnly; SameSite=Strict")
    check("its cookie is not kept", headers.get("cache-control"), ["no-store"])
    code, said = server.stop()
    check("the token in what the server says", TOKEN.encode() in said, False)


OFF_LOOPBACK = "10.99.0.1"


def in_namespace(serve_tool, folder, token_file):
    """Run under unshare --net: the server on an address that is not the loopback."""
    if subprocess.run(["ip", "link", "set", "lo", "up"]).returncode != 0 or subprocess.run(
            ["ip", "addr", "add", f"{OFF_LOOPBACK}/32", "dev", "lo"]).returncode != 0:
        print("no network namespace could be set up")
        return 77
    refused = subprocess.run([serve_tool, "--listen", f"{OFF_LOOPBACK}:0", folder],
                             capture_output=True, text=True, timeout=10)
    check("a server off the loopback without a token", refused.returncode, 2)
    check("... says why", "--token-file" in refused.stderr, True)
    server = Server(serve_tool, ["--token-file", token_file, folder], listen=f"{OFF_LOOPBACK}:0")
    try:
        with_token(server, serve_tool, folder)
    finally:
        if server.process.poll() is None:
            server.process.kill()
            server.process.wait()
    if failures:
        print("\n".join(failures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
