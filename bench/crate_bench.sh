#!/usr/bin/env bash
# camview-crated's figures, side by side in one run, each beside its goal:
#   a record through camview-crated on the loopback against the readout beside the program;
#   over a link of 2 ms round trip (two network namespaces, tests/net/two_hosts.sh): a record
#   against the local time plus two round trips, and c's records a second;
#   idle: the wake-ups of the server and of a client that asks for no record, over 10 s.
# Usage: bench/crate_bench.sh BUILD_DIR   (as root, for the namespaces)
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
# shellcheck source=../tests/net/two_hosts.sh
source "$here/../tests/net/two_hosts.sh"
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  two_hosts_down
  rm -rf "$work"
}
trap cleanup EXIT
# Ended by a signal (timeout, Ctrl+C), the namespaces and the switch still go.
trap 'exit 143' TERM
trap 'exit 130' INT
crated=$build/crated/camview-crated
render=$build/headless/camview-render
bench=$build/bench/crate_bench

# serve LOG CMD...: a server started with CMD, its id in pids, once it says its port.
serve() {
  local log=$1
  shift
  "$@" 2>"$log" &
  for _ in $(seq 100); do grep -q "(port [0-9]*)" "$log" && break; sleep 0.05; done
}
port_of() { sed -n 's/.*(port \([0-9]*\))$/\1/p' "$1"; }
median_us() {  # NAME JSON
  /usr/bin/python3 -c 'import json, sys
for b in json.load(open(sys.argv[2]))["benchmarks"]:
    if b.get("aggregate_name") == "median" and b["run_name"].split("/")[0] == sys.argv[1]: print(b["real_time"])' "$1" "$2"
}
verdict() { /usr/bin/python3 -c "import sys; print('met' if $1 else 'MISSED')"; }
runs=(--benchmark_repetitions=9 --benchmark_report_aggregates_only=true --benchmark_format=json)

# The loopback: the readout beside the program, and through a camview-crated of its own.
serve "$work/loop.log" "$crated" --listen 0 --sim-seed 583
pids+=($!)
CAMVIEW_CRATE=127.0.0.1:$(port_of "$work/loop.log") "$bench" "${runs[@]}" >"$work/loop.json"
beside=$(median_us BM_ReadoutBesideTheProgram "$work/loop.json")
loop=$(median_us BM_ReadoutThroughCrated "$work/loop.json")
loop_call=$(median_us BM_CycleThroughCrated "$work/loop.json")

# Idle: a client that read a record and now asks for nothing, and its server, for 10 s.
switches() { cat /proc/"$1"/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}'; }
"$build/bench/crate_idle" "127.0.0.1:$(port_of "$work/loop.log")" 13 >"$work/idle.out" &
client=$!
pids+=($client)
for _ in $(seq 100); do grep -qs ready "$work/idle.out" && break; sleep 0.05; done
sleep 1
c0=$(switches "$client") s0=$(switches "${pids[0]}")
sleep 10
c1=$(switches "$client") s1=$(switches "${pids[0]}")
idle_client=$(( (c1 - c0) )) idle_server=$(( (s1 - s0) ))

# Two machines 2 ms apart: 1 ms each way.
mkdir "$work/hosts"
two_hosts_up "$work/hosts" 1 >/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=card -addext subjectAltName=IP:10.9.0.1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
echo "a-token-of-the-bench-0001" >"$work/token"
on_card bash -c 'echo $$ >"$1"; shift; exec "$@"' server "$work/far.pid" "$crated" \
  --listen 10.9.0.1:7070 --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" \
  --token-file "$work/token" --sim-seed 583 2>"$work/far.log" &
for _ in $(seq 100); do grep -q "(port 7070)" "$work/far.log" && break; sleep 0.05; done
pids+=("$(cat "$work/far.pid")")
# The round trip as TCP sees it: 200 one-byte exchanges with an echo at the card's machine.
on_card /usr/bin/python3 -c '
import socket
s = socket.create_server(("10.9.0.1", 7071)); c, _ = s.accept()
c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
while (b := c.recv(1)): c.sendall(b)' &
pids+=($!)
sleep 0.3
rtt=$(on_desk /usr/bin/python3 -c '
import socket, statistics, time
s = socket.create_connection(("10.9.0.1", 7071)); s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
t = []
for _ in range(200):
    a = time.perf_counter(); s.sendall(b"x"); s.recv(1); t.append(time.perf_counter() - a)
print(statistics.median(t) * 1e6)')
far=(env CAMVIEW_CRATE=10.9.0.1:7070 CAMVIEW_CRATE_CA="$work/cert.pem" CAMVIEW_CRATE_TOKEN="$work/token")
on_desk "${far[@]}" "$bench" --benchmark_filter=Through "${runs[@]}" >"$work/far.json"
far_record=$(median_us BM_ReadoutThroughCrated "$work/far.json")
# c's rate: the records between a run of 100 and one of 400, so that the start counts not.
c_time() {
  local start end
  start=$(date +%s.%N)
  on_desk "$render" --crate 10.9.0.1:7070 --crate-ca "$work/cert.pem" --token-file "$work/token" \
    --keys c --records "$1" >/dev/null
  end=$(date +%s.%N)
  /usr/bin/python3 -c "print($end - $start)"
}
t100=$(c_time 100)
t400=$(c_time 400)
rate=$(/usr/bin/python3 -c "print(300 / ($t400 - $t100))")

/usr/bin/python3 - <<PY
rows = [
    ("record beside the program (simulated link)", f"{$beside:.1f} us", "", None),
    ("record through camview-crated, loopback", f"{$loop:.1f} us = {$loop / $beside:.2f} x beside",
     "<= 1.3 x beside", $loop / $beside <= 1.3),
    ("  one cycle, a message each way on the stream, loopback", f"{$loop_call:.1f} us", "", None),
    ("round trip of the 2 ms link (TCP, median)", f"{$rtt / 1000:.2f} ms", "", None),
    ("record through camview-crated, 2 ms link", f"{$far_record / 1000:.2f} ms = beside + "
     f"{($far_record - $beside) / $rtt:.2f} round trips", "<= beside + 2 round trips",
     $far_record <= $beside + 2 * $rtt),
    ("c through camview-crated, 2 ms link", f"{$rate:.0f} records/s", ">= 300 records/s", $rate >= 300),
    ("idle client (read a record, then nothing), 10 s", f"{$idle_client} wake-ups", "0", $idle_client == 0),
    ("idle server, 10 s", f"{$idle_server} wake-ups", "0", $idle_server == 0),
]
w = max(len(r[0]) for r in rows)
v = max(len(r[1]) for r in rows)
for what, value, goal, ok in rows:
    mark = "" if ok is None else ("(met)" if ok else "(MISSED)")
    print(f"{what:{w}s}  {value:{v}s}  {goal} {mark}")
PY
