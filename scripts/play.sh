#!/usr/bin/env bash
# Starts the game server on its SQLite file in ./data (or the folder given second), then the
# game pointed at that very server, and stops the server when the game quits.
#
#   scripts/play.sh [BUILD_DIR [DATA_DIR]]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
data_dir=${2:-data}

server="$build_dir/server/prismara-server"
client="$build_dir/Source/Prismara_artefacts/$(grep -m1 '^CMAKE_BUILD_TYPE:' "$build_dir/CMakeCache.txt" | cut -d= -f2)/Prismara"

mkdir -p "$data_dir"
log="$data_dir/server.log"
: >"$log"
"$server" --data "$data_dir" >"$log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true' EXIT

# The address comes from this server's own word that it listens: a server of somebody else's
# on the same port must never be the one the game plays on.
address=
for _ in $(seq 1 100); do
  address=$(sed -n 's/^prismara-server listening on \([^ ]*\) .*/\1/p' "$log" | head -n1)
  [ -n "$address" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$log" >&2; echo "The game server did not start." >&2; exit 1; }
  sleep 0.1
done
[ -n "$address" ] || { cat "$log" >&2; echo "The game server did not say where it listens." >&2; exit 1; }
echo "Game server on http://$address/ (its log: $log)"

"$client" --server "http://$address/"
