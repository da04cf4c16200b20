#!/usr/bin/env bash
# Measures a player's log-in while strangers flood the server with wrong passwords from many
# networks, over loopback with 127.X.Y.Z standing in for separate machines (Argon2id
# interactive, as in production). Each flooding network sends from several addresses at
# once, each under made-up names; meanwhile
#  - "player" logs in again and again from the address and device they logged in from before:
#    a returning player, whose log-ins the flood must not hold up (goal: p99 under 1 s);
#  - "newcomer" logs in each time from a new address and device, a stranger to the server,
#    who waits in turn with the flood's networks.
#
#   bench/server/login-flood.sh [SECONDS [ADDRESSES]]   (default 20 s per flood, 4 addresses
#                                                        per network)
#   PRISMARA_SERVER_BINARY=path/to/prismara-server bench/server/login-flood.sh
#                                                        measures that build instead
#
# Builds a Release server in build-bench-server unless given one; removes what it made.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
addresses=${2:-4}
port=18644
clients="$PWD/bench/server/edge_clients.py"

source bench/server/common.sh
server_bin=$(server_binary build-bench-server)

use_work_folder login-flood
"$server_bin" --port "$port" --quiet --data "$work/data" >"$work/server.log" 2>&1 &
server=$!
pids+=("$server")
wait_for_server "$server" "$port"
post() { curl -s --interface "$1" -d "$3" "http://127.0.0.1:$port/$2"; }
post 127.0.250.1 CreateUser.php "username=player&password=player-password" >/dev/null
post 127.0.250.1 CreateUser.php "username=newcomer&password=newcomer-password" >/dev/null
# The player logs in once, as on any earlier day; the newcomer never did from where they are.
[ "$(post 127.0.250.1 LogIn.php "username=player&password=player-password&deviceid=bench")" = succes ] ||
  { echo "the player could not log in" >&2; exit 1; }

echo "Wrong-password floods, $addresses addresses per network, ${seconds}s each ($(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)):"
for networks in 30 100; do
  python3 "$clients" password-flood "$port" "$seconds" "$networks" "$addresses" >"$work/flood.out"
  read -r p50 p99 count new_p50 new_p99 new_count rest <"$work/flood.out"
  verdict=$([ "$count" -gt 0 ] && [ "$p99" -lt 1000 ] && echo "goal met" || echo "GOAL MISSED")
  echo "  $networks networks: returning player's log-in p50 $p50 ms, p99 $p99 ms ($count log-ins): $verdict (p99 < 1000 ms)"
  echo "    newcomer's log-in p50 $new_p50 ms, p99 $new_p99 ms ($new_count log-ins); replies: $rest"
done
