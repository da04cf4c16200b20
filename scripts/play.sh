#!/usr/bin/env bash
# Starts the game server on its SQLite file in ./data, then the game pointed at it, and
# stops the server when the game quits.
set -euo pipefail
build_dir=${1:-build}
cd "$(dirname "$0")/.."

server="$build_dir/server/prismara-server"
client="$build_dir/Source/Prismara_artefacts/$(grep -m1 '^CMAKE_BUILD_TYPE:' "$build_dir/CMakeCache.txt" | cut -d= -f2)/Prismara"

mkdir -p data
"$server" --data data &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true' EXIT

# Wait until the server answers, so the start screen's version check reaches it.
for _ in $(seq 1 100); do
  if curl -s -o /dev/null -X POST http://127.0.0.1:8642/VersionCheck.php; then break; fi
  kill -0 "$server_pid" 2>/dev/null || { echo "The game server did not start." >&2; exit 1; }
  sleep 0.1
done

"$client"
