#!/usr/bin/env bash
# camview-render reading through camview-crated across a link of two network namespaces of
# the test's own (tests/net/two_hosts.sh): a slow, jittery, lossy or briefly cut link delays
# the records but never changes one; a link cut for longer than a readout may take is a crate
# that did not answer, the run keeping the records it holds.
# Usage: netns_faults_test.sh CRATED_BINARY RENDER_BINARY   (as root)
set -u
crated=$1
render=$2
work=$(mktemp -d)
server_pid=
# shellcheck source=two_hosts.sh
source "$(dirname "$0")/two_hosts.sh"
stop_server() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null
    while kill -0 "$server_pid" 2>/dev/null; do sleep 0.05; done
  fi
  server_pid=
}
trap 'stop_server; two_hosts_down; rm -rf "$work"' EXIT
# Ended by a signal (timeout, Ctrl+C), the namespaces and the switch still go.
trap 'exit 143' TERM
trap 'exit 130' INT
# shellcheck source=../render/check.sh
source "$(dirname "$0")/../render/check.sh"

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=card -addext subjectAltName=IP:10.9.0.1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
echo "a-token-of-the-bench-0001" >"$work/token"

# hosts DELAY_MS JITTER_MS: the two machines afresh, the server on the card's machine.
hosts() {
  stop_server
  two_hosts_down
  rm -rf "$work/hosts" && mkdir "$work/hosts"
  two_hosts_up "$work/hosts" "$1" "$2" || exit 1
  # ip netns exec runs the server as a child of its own: the server's id is written down.
  rm -f "$work/server.pid"
  on_card bash -c 'echo $$ >"$1"; shift; exec "$@"' server "$work/server.pid" "$crated" \
    --listen 10.9.0.1:7070 --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" \
    --token-file "$work/token" --sim-seed 583 2>"$work/server.log" &
  for _ in $(seq 200); do
    [[ -z $server_pid && -s $work/server.pid ]] && server_pid=$(cat "$work/server.pid")
    grep -q "(port 7070)" "$work/server.log" && return 0
    sleep 0.05
  done
  echo "no server: $(cat "$work/server.log")"
  exit 1
}

# through RUN ARG...: camview-render at the desk, reading through the server into RUN.
through() {
  local run=$1
  shift
  rm -f "$run"
  timeout 100 ip netns exec "$desk_ns" "$render" --crate 10.9.0.1:7070 --crate-ca "$work/cert.pem" \
    --token-file "$work/token" --run "$run" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [[ $status == 0 ]] || echo "camview-render ended with status $status: $(tail -n 3 "$work/err")"
  return $status
}

# same_records RUN: RUN holds records, each one the same as the record beside the program at
# its place in the seed's course.
same_records() {
  local count
  count=$(/usr/bin/python3 -c 'import h5py, sys; print(len(h5py.File(sys.argv[1])["codes"]))' "$1") ||
    return 1
  [[ $count -gt 0 ]] || { echo "$1 holds no record"; return 1; }
  rm -f "$work/beside.h5"
  "$render" --keys c --records "$count" --run "$work/beside.h5" >/dev/null
  /usr/bin/python3 -c '
import h5py, sys
a, b = (h5py.File(p)["codes"][:] for p in sys.argv[1:])
sys.exit(0 if (a == b).all() else "records differ")' "$1" "$work/beside.h5"
}

# A slow link with jitter: 5 ms each way, give or take 5.
hosts 5 5
check "records over a slow, jittery link" through "$work/slow.h5" --keys c --records 30
check "the same records" same_records "$work/slow.h5"

# A lossy link: a tenth of the packets each way dropped (each loss costs a retransmission
# time-out, a fifth of a second or more).
hosts 1 0
lose 10
check "records over a lossy link" through "$work/lossy.h5" --keys c --records 10
check "the same records over the lossy link" same_records "$work/lossy.h5"
mend

# Each from the start of the server's course, as the records beside the program are.
# Cut for under a second during c: the record under way waits, none is changed.
hosts 1 0
(sleep 0.5; cut; sleep 0.8; mend) &
cutter=$!
check "records across a short cut" through "$work/cut.h5" --keys c --duration 2s
wait "$cutter"
check "the same records across the cut" same_records "$work/cut.h5"

# Cut for good during c: the readout under way is a crate that did not answer (status 7),
# the run closed with the records it had.
hosts 1 0
(sleep 0.5; cut) &
cutter=$!
through "$work/lost.h5" --keys c --duration 30s --wait-limit 500
status=$?
wait "$cutter"
check "a link lost for good is a readout that gave up" test "$status" = 7
check "as a crate that did not answer" grep -q "^No answer from the crate$" "$work/out"
check "saying why" grep -q "the crate at 10.9.0.1:7070: the server did not answer in time" "$work/err"
check "the run keeps the records it had" same_records "$work/lost.h5"
mend

echo "$passes passed, $failures failed"
[[ $failures == 0 ]]
