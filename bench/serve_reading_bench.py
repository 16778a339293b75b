#!/usr/bin/python3
"""camview-serve as many readers meet it at once, its figures beside their goals:

  - a picture while four other clients take a long run's bars.csv as fast as they can
    (median and largest time; goal: within 50 ms);
  - the server's peak memory while six clients read that bars.csv at 1 MB/s each (goal:
    64 MiB);
  - the index of a folder of 2,000 runs, first and again, and a run's /facts asked meanwhile
    (goal: the facts as fast as without the index);
  - 300 runs followed one after another, each left again: whether the next is still live,
    and the change notification the server holds then (goal: one instance, no watch);
  - a long run: the facts and picture of its first, middle and last record, and the render
    tool's picture of its last (goal: under 50 ms); then 20 followers behaving as the page
    does while a writer adds to it: each new record's way to them, and the server's share of
    a core (goal: within 1 s, under one core).

Usage: bench/serve_reading_bench.py BUILD_DIR [TABLE_RECORDS [LONG_RECORDS]]
       (defaults 46000 and 2000000; prints "name value" lines)
"""

import http.client
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import h5py
import numpy as np

from process_figures import cpu_seconds, peak_memory_mib


def notification(pid):
    """(inotify instances, watches) the process holds."""
    instances = watches = 0
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            if "inotify" in os.readlink(f"/proc/{pid}/fd/{fd}"):
                instances += 1
                with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                    watches += sum(line.startswith("inotify wd:") for line in info)
        except OSError:
            pass
    return instances, watches


def get(address, target):
    connection = http.client.HTTPConnection(*address, timeout=120)
    try:
        connection.request("GET", target)
        answer = connection.getresponse()
        return answer.status, answer.read()
    finally:
        connection.close()


def timed_ms(address, target):
    started = time.perf_counter()
    status, _ = get(address, target)
    if status != 200:
        raise SystemExit(f"GET {target}: {status}")
    return (time.perf_counter() - started) * 1e3


class Server:
    def __init__(self, tool, folder):
        self.process = subprocess.Popen([tool, folder, "--listen", "127.0.0.1:0"],
                                        stdout=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        host, port = line.split(" at http://")[1].split("/")[0].rsplit(":", 1)
        self.address = (host, int(port))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)


def table_reader(address, target, rate, stop):
    """Reads the table at `rate` bytes a second (0: as fast as it comes), until it ends or
    `stop` is set."""
    with socket.create_connection(address, timeout=120) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 16)
        s.sendall(f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
                  .encode())
        started, got = time.monotonic(), 0
        while not stop.is_set():
            chunk = s.recv(1 << 16)
            if not chunk:
                break
            got += len(chunk)
            if rate:
                time.sleep(max(0.0, started + got / rate - time.monotonic()))


def with_tables(address, target, clients, rate, seconds, during):
    stop = threading.Event()
    readers = [threading.Thread(target=table_reader, args=(address, target, rate, stop))
               for _ in range(clients)]
    for reader in readers:
        reader.start()
    time.sleep(0.5)
    result = during()
    time.sleep(max(0.0, seconds))
    stop.set()
    for reader in readers:
        reader.join(30)
    return result


def long_run(make_run, path, records):
    """A run of `records` records, made quickly: a short run of the simulated bench, its
    records then repeated chunk for chunk as stored, 1 ms apart."""
    subprocess.run([make_run, path, "1024"], check=True)
    with h5py.File(path, "r+") as f:
        codes, read_at = f["codes"], f["read_at"]
        chunks = [codes.id.read_direct_chunk((k, 0)) for k in range(1024)]
        first = int(read_at[0])
        codes.resize((records, codes.shape[1]))
        read_at.resize((records,))
        for k in range(1024, records):
            mask, data = chunks[k % 1024]
            codes.id.write_direct_chunk((k, 0), data, filter_mask=mask)
        block = 1 << 20
        for at in range(0, records, block):
            n = min(block, records - at)
            read_at[at:at + n] = first + (np.arange(at, at + n, dtype=np.int64) * 1_000_000)


class Follower(threading.Thread):
    """A page following the run: the events, then the newest facts and picture each time."""

    def __init__(self, address, name):
        super().__init__(daemon=True)
        self.address, self.name = address, name
        self.seen = []  # (count, when it came, in ns since the epoch)
        self.ready = threading.Event()
        self.stop = False

    def run(self):
        try:
            with socket.create_connection(self.address, timeout=60) as s:
                s.sendall(f"GET /run/{self.name}/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                          .encode())
                said = b""
                while not self.stop:
                    chunk = s.recv(1 << 16)
                    if not chunk:
                        break
                    said += chunk
                    while (at := said.find(b'data: {"count":')) >= 0 and b"}\n\n" in said[at:]:
                        count = int(said[at + 15:].split(b",")[0])
                        said = said[said.index(b"}\n\n", at) + 3:]
                        if not self.ready.is_set():
                            self.ready.set()
                            continue
                        self.seen.append((count, time.time_ns()))
                        get(self.address, f"/run/{self.name}/facts?record={count}")
                        get(self.address, f"/run/{self.name}/picture.png?record={count}")
        except OSError:
            pass


def main():
    build = sys.argv[1]
    table_records = int(sys.argv[2]) if len(sys.argv) > 2 else 46000
    long_records = int(sys.argv[3]) if len(sys.argv) > 3 else 2_000_000
    render = os.path.join(build, "headless", "camview-render")
    serve = os.path.join(build, "serve", "camview-serve")
    make_run = os.path.join(build, "bench", "make_run")
    work = tempfile.mkdtemp(prefix="camview-serve-reading-bench-")
    figures = {}
    try:
        folder = os.path.join(work, "runs")
        os.mkdir(folder)
        subprocess.run([make_run, os.path.join(folder, "table.h5"), str(table_records)], check=True)
        subprocess.run([render, "--run", os.path.join(folder, "small.h5"), "--keys", "c",
                        "--records", "20"], check=True, stdout=subprocess.DEVNULL)
        server = Server(serve, folder)
        try:
            tables(server, figures)
        finally:
            server.stop()
        followed(serve, render, work, figures)
        index(serve, make_run, work, figures)
        long_runs(serve, render, make_run, work, long_records, figures)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for name, value in figures.items():
        print(f"{name} {value:.6g}")


def tables(server, figures):
    address = server.address
    alone = [timed_ms(address, f"/run/small.h5/picture.png?record={k}") for k in range(1, 11)]
    figures["picture_ms_alone_median"] = statistics.median(alone)

    def pictures():
        return [timed_ms(address, f"/run/small.h5/picture.png?record={k % 20 + 1}&x={k // 20 + 1}")
                for k in range(40)]
    beside = with_tables(address, "/run/table.h5/bars.csv", 4, 0, 0, pictures)
    figures["picture_ms_beside_4_tables_median"] = statistics.median(beside)
    figures["picture_ms_beside_4_tables_max"] = max(beside)
    with_tables(address, "/run/table.h5/bars.csv", 6, 1_000_000, 20, lambda: None)
    figures["server_peak_mib_six_slow_tables"] = peak_memory_mib(server.process.pid)


def followed(serve, render, work, figures):
    folder = os.path.join(work, "days")
    os.mkdir(folder)
    first = os.path.join(folder, "day-0.h5")
    subprocess.run([render, "--run", first, "--keys", "c", "--records", "1"], check=True,
                   stdout=subprocess.DEVNULL)
    for day in range(1, 301):
        shutil.copy(first, os.path.join(folder, f"day-{day}.h5"))
    server = Server(serve, folder)
    try:
        for day in range(300):
            with socket.create_connection(server.address, timeout=10) as s:
                s.sendall(f"GET /run/day-{day}.h5/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                          .encode())
                while b"data: {" not in s.recv(4096):
                    pass
        time.sleep(2)  # a stream looks for its client a few times a second
        with socket.create_connection(server.address, timeout=10) as s:
            s.sendall(b"GET /run/day-300.h5/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
            said = s.recv(4096)
            while b"data: {" not in said and (chunk := s.recv(4096)):
                said += chunk
        figures["run_301_live_after_300_followed"] = float(b'data: {"count":1,' in said)
        time.sleep(2)
        instances, watches = notification(server.process.pid)
        figures["inotify_instances_after_300_followed"] = instances
        figures["inotify_watches_after_300_followed"] = watches
    finally:
        server.stop()


def index(serve, make_run, work, figures):
    folder = os.path.join(work, "many")
    os.mkdir(folder)
    first = os.path.join(folder, "run-0000.h5")
    subprocess.run([make_run, first, "10"], check=True)
    for k in range(1, 2000):
        shutil.copy(first, os.path.join(folder, f"run-{k:04d}.h5"))
    server = Server(serve, folder)
    try:
        address = server.address
        figures["facts_ms_alone"] = statistics.median(
            timed_ms(address, "/run/run-0001.h5/facts") for _ in range(20))
        figures["index_of_2000_runs_ms_first"] = timed_ms(address, "/")
        figures["index_of_2000_runs_ms_again"] = timed_ms(address, "/")
        done = threading.Event()

        def reload():
            while not done.is_set():
                timed_ms(address, "/")
        reloading = threading.Thread(target=reload)
        reloading.start()
        beside = [timed_ms(address, "/run/run-0002.h5/facts") for _ in range(40)]
        done.set()
        reloading.join()
        figures["facts_ms_beside_index_median"] = statistics.median(beside)
        figures["facts_ms_beside_index_max"] = max(beside)
    finally:
        server.stop()


def long_runs(serve, render, make_run, work, records, figures):
    folder = os.path.join(work, "long")
    os.mkdir(folder)
    path = os.path.join(folder, "long.h5")
    long_run(make_run, path, records)
    started = time.perf_counter()
    subprocess.run([render, path, "--png", os.path.join(work, "last.png")], check=True,
                   stdout=subprocess.DEVNULL)
    figures["render_last_record_ms"] = (time.perf_counter() - started) * 1e3
    server = Server(serve, folder)
    try:
        address = server.address
        for name, k in (("first", 1), ("middle", records // 2), ("last", records)):
            figures[f"long_facts_ms_{name}"] = timed_ms(address, f"/run/long.h5/facts?record={k}")
            figures[f"long_picture_ms_{name}"] = timed_ms(
                address, f"/run/long.h5/picture.png?record={k}")
        followers = [Follower(address, "long.h5") for _ in range(20)]
        for follower in followers:
            follower.start()
        for follower in followers:
            follower.ready.wait(30)
        cpu_before, wall_before = cpu_seconds(server.process.pid), time.monotonic()
        subprocess.run([render, "--run", path, "--append", "--sample-interval", "1us", "--keys",
                        "c", "--duration", "20s"],
                       check=True, stdout=subprocess.DEVNULL)
        time.sleep(1.5)
        figures["long_server_cores_following"] = (cpu_seconds(server.process.pid) - cpu_before) / (
            time.monotonic() - wall_before)
        for follower in followers:
            follower.stop = True
        with h5py.File(path, "r", swmr=True) as f:
            read_at = f["read_at"][records:]
        late = [(when - int(read_at[count - records - 1])) / 1e6
                for follower in followers for count, when in follower.seen if count > records]
        figures["long_new_record_ms_median"] = statistics.median(late) if late else float("nan")
        figures["long_new_record_ms_max"] = max(late) if late else float("nan")
    finally:
        server.stop()


if __name__ == "__main__":
    main()
