#!/usr/bin/python3
"""camview-serve's figures beside their goals, in one run:

  - the writer's time for a run that "c" writes at full speed, with 50 clients following it
    live (each fetching the newest picture on every event, as the page does) and with none,
    side by side, several times each, medians compared (goal: at most 5 % slower);
  - the server's peak memory and its processor time while it serves those clients (goal:
    64 MiB, one core), over the time until the last event reached a client; the followers
    that never had the last event, and the pictures they asked for that were refused or cut;
  - a run's first page and its picture on the loopback (goal: 150 ms);
  - a new record's way to a client: from the time the writer read it to the event's arrival
    (goal: within 1 s, median at most 200 ms);
  - an idle server, no client and nothing written: its processor time over 5 s (goal: none).

Usage: bench/serve_bench.py BUILD_DIR [RECORDS]   (prints "name value" lines)
"""

import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import h5py

from process_figures import cpu_seconds, peak_memory_mib

CLIENTS = 50
TRIALS = 3
# The followers come from several loopback addresses, as the browsers of a lab do from
# their machines: from one address they would meet the server's bound on one client's
# connections, and not the server's own work.
ADDRESSES = 10


def source(k):
    """The loopback address client k connects from."""
    return (f"127.0.0.{2 + k % ADDRESSES}", 0)


def get(address, target, source_address=None):
    with socket.create_connection(address, timeout=30, source_address=source_address) as s:
        s.sendall(f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode())
        answer = b""
        while chunk := s.recv(1 << 16):
            answer += chunk
    return answer


class Follower(threading.Thread):
    """A browser's share of the work: the live events, and the newest picture each time."""

    def __init__(self, address, run, k):
        super().__init__(daemon=True)
        self.address, self.run_name, self.source = address, run, source(k)
        self.arrivals = []  # (count, wall time in ns)
        self.failed = 0  # picture requests refused or cut
        self.ready = threading.Event()
        self.stop = False
        self.socket = None

    def finish(self):
        """Leaves the stream, as a closed page does."""
        self.stop = True
        if self.socket is not None:
            try:
                self.socket.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def run_events(self):
        s = socket.create_connection(self.address, timeout=60, source_address=self.source)
        self.socket = s
        s.sendall(f"GET /run/{self.run_name}/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
        buffer = b""
        while not self.stop:
            chunk = s.recv(1 << 16)
            if not chunk:
                break
            now = time.time_ns()
            buffer += chunk
            while b"\n\n" in buffer:
                event, buffer = buffer.split(b"\n\n", 1)
                for line in event.split(b"\n"):
                    at = line.find(b'data: {"count":')
                    if at >= 0:
                        count = int(line[at + 15:].split(b",")[0])
                        if not self.ready.is_set():
                            self.ready.set()
                        else:
                            self.arrivals.append((count, now))
                            try:
                                answer = get(self.address,
                                             f"/run/{self.run_name}/picture.png?record={count}",
                                             self.source)
                                self.failed += not answer.startswith(b"HTTP/1.1 200")
                            except OSError:
                                self.failed += 1
        s.close()

    def run(self):
        try:
            self.run_events()
        except OSError:
            pass


def start_server(tool, folder):
    server = subprocess.Popen([tool, "--listen", "127.0.0.1:0", folder], stdout=subprocess.PIPE)
    line = server.stdout.readline().decode()
    host, port = line.split(" at http://")[1].split("/")[0].rsplit(":", 1)
    return server, (host, int(port))


def write(render, run, records):
    started = time.perf_counter()
    subprocess.run([render, "--run", run, "--append", "--keys", "c", "--records", str(records)],
                   check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - started


def main():
    build = sys.argv[1]
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    render = os.path.join(build, "headless", "camview-render")
    serve = os.path.join(build, "serve", "camview-serve")
    work = tempfile.mkdtemp(prefix="camview-serve-bench-")
    server, address = start_server(serve, work)
    try:
        figures = measure(render, server, address, work, records)
    finally:
        server.terminate()
        server.wait()
        subprocess.run(["rm", "-rf", work])
    for name, value in figures.items():
        print(f"{name} {value:.6g}")


def fresh_run(render, work, name):
    run = os.path.join(work, name)
    subprocess.run([render, "--run", run, "--keys", "c", "--records", "1"], check=True,
                   stdout=subprocess.DEVNULL)
    return run


def measure(render, server, address, work, records):
    figures = {}
    # An idle server: nothing connected, nothing written.
    time.sleep(0.5)
    before = cpu_seconds(server.pid)
    time.sleep(5)
    figures["idle_server_cpu_s_over_5s"] = cpu_seconds(server.pid) - before

    alone, followed, latencies, server_cores = [], [], [], []
    missed, failed, asked = [], [], []
    for trial in range(TRIALS):
        run = fresh_run(render, work, f"alone-{trial}.h5")
        alone.append(write(render, run, records))

        name = f"followed-{trial}.h5"
        run = fresh_run(render, work, name)
        clients = [Follower(address, name, k) for k in range(CLIENTS)]
        for client in clients:
            client.start()
        deadline = time.monotonic() + 30
        for client in clients:
            client.ready.wait(max(0, deadline - time.monotonic()))
        if not all(client.ready.is_set() for client in clients):
            raise SystemExit("not every client was let in: the server's bounds are too tight")
        cpu_before, wall_before = cpu_seconds(server.pid), time.time_ns()
        followed.append(write(render, run, records))
        wall_written = time.time_ns()
        # The last event reaches every client before they stop, or a client that never gets
        # it is counted; the server's time is divided by the time until the last event that
        # came, never by the time waited for one that did not.
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and not all(
                c.arrivals and c.arrivals[-1][0] == records + 1 for c in clients):
            time.sleep(0.05)
        cpu_after = cpu_seconds(server.pid)
        last = max([wall_written] + [c.arrivals[-1][1] for c in clients if c.arrivals])
        server_cores.append((cpu_after - cpu_before) / ((last - wall_before) / 1e9))
        missed.append(sum(not (c.arrivals and c.arrivals[-1][0] == records + 1) for c in clients))
        failed.append(sum(c.failed for c in clients))
        asked.append(sum(len(c.arrivals) for c in clients))
        for client in clients:
            client.finish()
        with h5py.File(run, "r", swmr=True) as f:
            read_at = f["read_at"][:]
        for client in clients:
            latencies += [(now - int(read_at[count - 1])) / 1e6 for count, now in client.arrivals]
        for client in clients:
            client.join(5)
        # The server finds a client gone at its next keep-alive comment (half the request
        # time, 5 s), and only then has that client's connection back to give to the next.
        time.sleep(6)
    figures["writer_alone_s"] = statistics.median(alone)
    figures["writer_with_50_clients_s"] = statistics.median(followed)
    figures["writer_slowdown_percent"] = 100 * (statistics.median(followed) / statistics.median(alone) - 1)
    figures["server_cores_while_followed"] = max(server_cores)
    figures["followers_without_the_last_event"] = max(missed)
    figures["pictures_asked"] = sum(asked)
    figures["pictures_refused_or_cut"] = sum(failed)
    figures["server_peak_memory_mib"] = peak_memory_mib(server.pid)
    figures["new_record_latency_median_ms"] = statistics.median(latencies)
    figures["new_record_latency_max_ms"] = max(latencies)

    # A run's first page and its picture, each record's picture made afresh.
    times = []
    for record in range(1, 21):
        started = time.perf_counter()
        get(address, f"/run/followed-0.h5?record={record + 100}")
        get(address, f"/run/followed-0.h5/picture.png?record={record + 100}")
        times.append((time.perf_counter() - started) * 1000)
    figures["first_page_and_picture_median_ms"] = statistics.median(times)
    figures["first_page_and_picture_max_ms"] = max(times)
    return figures


if __name__ == "__main__":
    main()
