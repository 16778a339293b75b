# Sourced: two network namespaces of the caller's own, "the card's machine" (10.9.0.1) and
# "the desk" (10.9.0.2), joined through a VDE hub and a wirefilter that delays each way by
# DELAY_MS (+ jitter) milliseconds; nftables in the desk's namespace then drops packets or
# cuts the link. Needs root (as the suite's tests that change users do).
#   two_hosts_up DIR DELAY_MS [JITTER_MS]   makes them; $card_ns, $desk_ns name them
#   on_card CMD... / on_desk CMD...         run in one of them
#   lose PERCENT / cut / mend              packets lost at random (1-99), the link cut, made
#                                           whole
#   two_hosts_down                          takes it all away again (also at EXIT)
two_hosts_dir=
two_hosts_pids=()
card_ns=camview-card-$$
desk_ns=camview-desk-$$

on_card() { ip netns exec "$card_ns" "$@"; }
on_desk() { ip netns exec "$desk_ns" "$@"; }

two_hosts_up() {
  two_hosts_dir=$1
  local delay=$2 jitter=${3:-0}
  ip netns add "$card_ns" && ip netns add "$desk_ns" || return 1
  ip -n "$card_ns" link set lo up
  ip -n "$desk_ns" link set lo up
  ip -n "$card_ns" tuntap add tap0 mode tap
  ip -n "$desk_ns" tuntap add tap0 mode tap
  ip -n "$card_ns" addr add 10.9.0.1/24 dev tap0
  ip -n "$desk_ns" addr add 10.9.0.2/24 dev tap0
  ip -n "$card_ns" link set tap0 up
  ip -n "$desk_ns" link set tap0 up
  # The hub holds the card's side; the wirefilter joins the desk's side to it and delays
  # every frame both ways. wirefilter reads commands on its standard input: a FIFO this
  # shell holds open keeps it running.
  on_card vde_switch --daemon --hub --tap tap0 --sock "$two_hosts_dir/hub" \
    --pidfile "$two_hosts_dir/hub.pid" </dev/null >"$two_hosts_dir/hub.log" 2>&1 || return 1
  for _ in $(seq 50); do [[ -s $two_hosts_dir/hub.pid ]] && break; sleep 0.02; done
  two_hosts_pids+=("$(cat "$two_hosts_dir/hub.pid")")
  mkfifo "$two_hosts_dir/wirefilter.in"
  exec {two_hosts_fifo}<>"$two_hosts_dir/wirefilter.in"
  local delay_and_jitter=$delay
  [[ $jitter != 0 ]] && delay_and_jitter="$delay+$jitter"
  # ip netns exec runs it as a child of its own: it writes down its own id.
  on_desk bash -c 'echo $$ >"$1/wirefilter.pid"; exec wirefilter -v "$1/hub:tap://tap0" -d "$2"' \
    wirefilter "$two_hosts_dir" "$delay_and_jitter" <"$two_hosts_dir/wirefilter.in" \
    >"$two_hosts_dir/wirefilter.log" 2>&1 &
  for _ in $(seq 50); do [[ -s $two_hosts_dir/wirefilter.pid ]] && break; sleep 0.02; done
  two_hosts_pids+=("$(cat "$two_hosts_dir/wirefilter.pid")")
  # Up once a connection to a closed port of the card's machine is refused at once.
  local said
  for _ in $(seq 40); do
    said=$(timeout 0.5 ip netns exec "$desk_ns" bash -c 'exec 3<>/dev/tcp/10.9.0.1/9' 2>&1 || true)
    [[ $said == *refused* ]] && return 0
  done
  echo "the two hosts' link did not come up: $(cat "$two_hosts_dir"/*.log)"
  return 1
}

lose() {
  [[ $1 -ge 1 && $1 -le 99 ]] || { [[ $1 == 0 ]] || return 1; }
  on_desk nft add table inet faults 2>/dev/null
  on_desk nft flush table inet faults
  on_desk nft add chain inet faults in '{ type filter hook input priority 0; }'
  on_desk nft add chain inet faults out '{ type filter hook output priority 0; }'
  [[ $1 == 0 ]] && return 0
  on_desk nft add rule inet faults in ip saddr 10.9.0.1 numgen random mod 100 \< "$1" drop
  on_desk nft add rule inet faults out ip daddr 10.9.0.1 numgen random mod 100 \< "$1" drop
}
cut() {
  lose 0
  on_desk nft add rule inet faults in ip saddr 10.9.0.1 drop
  on_desk nft add rule inet faults out ip daddr 10.9.0.1 drop
}
mend() { on_desk nft delete table inet faults 2>/dev/null; true; }

two_hosts_down() {
  local pid
  # wirefilter lets SIGTERM pass.
  for pid in "${two_hosts_pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  two_hosts_pids=()
  ip netns del "$card_ns" 2>/dev/null
  ip netns del "$desk_ns" 2>/dev/null
  true
}
