#!/usr/bin/env bash
# camview-crated and its clients from the command line, on the loopback: refusals at start,
# a record through the server the same as beside the program, the cycle logs at both ends,
# TLS with a token, and the server killed during a readout and started again.
# Usage: crated_cli_test.sh CRATED_BINARY RENDER_BINARY
set -u
crated=$1
render=$2
work=$(mktemp -d)
server_pid=
stop_server() {
  if [[ -n $server_pid ]]; then
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=
  fi
}
trap 'stop_server; rm -rf "$work"' EXIT
# shellcheck source=../render/check.sh
source "$(dirname "$0")/../render/check.sh"

# start_server ARG...: camview-crated in the background, on a free loopback port unless the
# arguments give one; $port is the port it serves.
start_server() {
  : >"$work/server.log"
  "$crated" "$@" 2>"$work/server.log" &
  server_pid=$!
  port=
  for _ in $(seq 200); do
    port=$(sed -n 's/.*(port \([0-9]*\))$/\1/p' "$work/server.log")
    [[ -n $port ]] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "the server did not start: $(cat "$work/server.log")"
  return 1
}

# refused STATUS MESSAGE PROGRAM ARG...: ends at once with STATUS, saying MESSAGE.
refused() {
  local status=$1 message=$2
  shift 2
  timeout 10 "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got == "$status" ]] && grep -qF -- "$message" "$work/err" && return 0
  echo "status $got, said: $(cat "$work/err")"
  return 1
}

check "--listen is needed" refused 2 "--listen [ADDR:]PORT is needed" "$crated"
check "beyond the loopback without TLS" refused 2 \
  "0.0.0.0:5000 is beyond the loopback: it needs --tls-cert, --tls-key and --token-file" \
  "$crated" --listen 0.0.0.0:5000
check "a name is not taken for the loopback" refused 2 "is beyond the loopback" \
  "$crated" --listen localhost:5000 --token-file /dev/null
check "no port" refused 2 "--listen: 127.0.0.1: is not [ADDR:]PORT" "$crated" --listen 127.0.0.1:
check "cert and key together" refused 2 "--tls-cert and --tls-key go together" \
  "$crated" --listen 0 --tls-cert "$work/none"
check "no record to show" refused 2 "record.rec" "$crated" --listen 0 record.rec
check "--card with the simulated crate's options" refused 2 \
  "--card serves the real card, and --sim-seed sets the simulated crate: use one" \
  "$crated" --listen 0 --card --sim-seed 1
check "--crate with the simulated crate's options" refused 2 \
  "--crate reads the crate served elsewhere, and --fault sets the simulated crate here" \
  "$render" --crate 127.0.0.1:1 --fault no-lam --keys r --png "$work/x.png"
check "--crate needs a port" refused 2 "--crate: host is not HOST:PORT" "$render" --crate host
check "a short token" refused 2 "a token is one line of 16 to 1024 printable bytes" \
  "$crated" --listen 0 --token-file <(echo short)
check "a let-go time beyond an hour" refused 2 "--let-go: a whole number of seconds from 1 to 3600" \
  "$crated" --listen 0 --let-go 3601
check "no server there" refused 7 "camview-render: the crate at 127.0.0.1:1: no server answered" \
  "$render" --crate 127.0.0.1:1 --keys r --png "$work/x.png"

# A record through the server: the picture of the readout beside the program, the cycles
# at the server those of the client's log.
"$render" --keys r --png "$work/local.png" --port-log "$work/local-ports.log"
start_server --listen 0 --sim-seed 583 --port-log "$work/server-cycles.log"
check "a record through the server" \
  "$render" --crate "127.0.0.1:$port" --keys r --png "$work/remote.png" \
  --port-log "$work/client-cycles.log"
check "the same picture" cmp "$work/local.png" "$work/remote.png"
check "the client logs cycles" test "$(head -n 1 "$work/client-cycles.log")" = "naf 0 17 0 10 -> 0x03"
check "the server logs every cycle" test "$(wc -l <"$work/server-cycles.log")" = 4113
# The client's log gives a wait as its last cycle and how many there were.
check "the client's log is the server's, a wait in one line" bash -c "
  sed 's/ ([0-9]* cycles)$//' '$work/client-cycles.log' >'$work/client-plain'
  grep -v -E '^(cycle 0 11 0 0 0x0000 -> 0x03 0x0001|naf 0 17 0 8 -> 0x02)$' '$work/server-cycles.log' |
    diff - '$work/client-plain'"
stop_server

# A run through the server keeps the server's signal and seed, which made its records, not
# the client's own (the render tool's are bursts and 583).
start_server --listen 0 --sim-signal chirp --sim-seed 9
"$render" --crate "127.0.0.1:$port" --keys r --run "$work/served.h5" >/dev/null
check "the run keeps the server's signal" bash -c \
  "h5dump -a /sim_signal '$work/served.h5' | grep -qF '(0): \"chirp\"'"
check "and its seed" bash -c "h5dump -a /sim_seed '$work/served.h5' | grep -qF '(0): 9'"
stop_server

# TLS and a token, on the loopback with a certificate for it.
# The address, not a name: a name goes through the resolver library, which keeps a few bytes
# to the end that the sanitizers take for a leak.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
  -addext subjectAltName=DNS:localhost,IP:127.0.0.1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
echo "a-token-of-the-bench-0001" >"$work/token"
echo "a-token-of-the-bench-0002" >"$work/wrong"
start_server --listen 127.0.0.1:0 --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" \
  --token-file "$work/token" --sim-seed 583
check "TLS and the token" "$render" --crate "127.0.0.1:$port" --crate-ca "$work/cert.pem" \
  --token-file "$work/token" --keys r --png "$work/tls.png"
check "the same picture over TLS" cmp "$work/local.png" "$work/tls.png"
check "a wrong token" refused 7 "no token, or not the crate's token" \
  "$render" --crate "127.0.0.1:$port" --crate-ca "$work/cert.pem" --token-file "$work/wrong" \
  --keys r --png "$work/x.png"
check "plain text to a TLS server" refused 7 "the crate at 127.0.0.1:$port" \
  "$render" --crate "127.0.0.1:$port" --token-file "$work/token" --keys r --png "$work/x.png"
stop_server

# The server killed while the readout waits for the trigger: that readout is a crate that
# did not answer; the next, once the server is back at the same port, reads its record.
start_server --listen 0 --fault no-trigger
first_port=$port
"$render" --crate "127.0.0.1:$port" --wait-limit 5000 --keys rr --png "$work/after.png" \
  --run "$work/run.h5" >"$work/lost.out" 2>"$work/lost.err" &
render_pid=$!
sleep 0.5
kill -KILL "$server_pid"
wait "$server_pid" 2>/dev/null
server_pid=
start_server --listen "$first_port"
wait "$render_pid"
check "the readout that lost its server gave up" test $? = 7
check "as a crate that did not answer" grep -q "^No answer from the crate$" "$work/lost.out"
check "saying why" grep -q "camview-render: the crate at 127.0.0.1:$first_port: the server" "$work/lost.err"
check "the next readout read its record" test "$(h5dump -H "$work/run.h5" 2>/dev/null | grep -c 'DATASPACE  SIMPLE { ( 1, 4096 )')" -ge 1
stop_server

# A controller killed in the middle of c keeps the crate for the --let-go time, and no longer.
start_server --listen 0 --let-go 3
"$render" --crate "127.0.0.1:$port" --keys c --records 1000000 --png "$work/x.png" \
  --run "$work/held.h5" >/dev/null 2>&1 &
render_pid=$!
# Its first record made the run: it is in control.
for _ in $(seq 200); do [[ -e $work/held.h5 ]] && break; sleep 0.05; done
kill -KILL "$render_pid"
wait "$render_pid" 2>/dev/null
check "the crate is held for the vanished controller" refused 7 "the crate is in use by another client since" \
  "$render" --crate "127.0.0.1:$port" --keys r --png "$work/x.png"
sleep 3.5
check "and let go after --let-go" "$render" --crate "127.0.0.1:$port" --keys r --png "$work/x.png"
stop_server

echo "$passes passed, $failures failed"
[[ $failures == 0 ]]
