#!/usr/bin/env bash
# A mixed soak of prismara-server on SQLite over loopback: uploads, guesses, statistics and
# Tri reads side by side for a while, sampling the write-ahead log's size and the server's
# resident memory every 10 seconds.
#
#   bench/server/soak.sh [SECONDS]      (default 600: the full 10-minute soak)
#
# Builds a Release server in build-bench-server (PRISMARA_SERVER_BINARY names one to use
# instead) and removes what it made afterwards. The
# upload limit is lifted: the soak measures storage, not the limit.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
port=18643

source bench/server/common.sh
server_bin=$(server_binary build-bench-server)
lua="$PWD/bench/server/post.lua"
use_work_folder soak

"$server_bin" --port "$port" --quiet --data "$work/data" --uploads-per-hour 1000000 \
  --answers-per-hour 1000000000 --network-answers-per-hour 1000000000 >"$work/server.log" 2>&1 &
server=$!
pids+=("$server")
for _ in $(seq 1 100); do
  curl -s -o /dev/null -X POST "http://127.0.0.1:$port/VersionCheck.php" && break
  sleep 0.1
done
post() { curl -s -d "$2" "http://127.0.0.1:$port/$1"; }
post CreateUser.php "username=soak&password=soaking" >/dev/null
# A second player on the address, so the soak player's own Tris are handed out too.
post CreateUser.php "username=reader&password=soaking" >/dev/null
tri=$(post UploadTri.php "username=soak&answer=1&data=[1,[0,0,1,0,0,1,255,0,0]]" | sed -n 2p)

load() { # CONNECTIONS SCRIPT BODY
  BODY=$3 wrk -t1 -c"$1" -d"${seconds}s" -s "$lua" "http://127.0.0.1:$port/$2" >"$work/wrk-$2.out" 2>&1 &
  pids+=("$!")
}
load 4 UploadTri.php "username=soak&answer=1&data=%5B1%2C%5B0%2C0%2C1%2C0%2C0%2C1%2C255%2C0%2C0%5D%5D"
load 8 TakeAGuess.php "username=soak&answer=wrong&tri=$tri&timespent=5&hints=0&tries=0"
load 8 GetTriStats.php "username=soak"
load 4 GetSomethingToGuess.php ""

wal="$work/data/prismara.sqlite3-wal"
largest=0
printf '%8s %12s %12s %12s\n' seconds "log MB" "largest MB" "RSS MB"
for ((t = 10; t <= seconds; t += 10)); do
  sleep 10
  size=$(stat -c %s "$wal" 2>/dev/null || echo 0)
  ((size > largest)) && largest=$size
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$server/status")
  awk -v t="$t" -v s="$size" -v l="$largest" -v r="$rss" \
    'BEGIN { printf "%8d %12.1f %12.1f %12.1f\n", t, s / 1048576, l / 1048576, r / 1024 }'
done
sleep 2
echo
for script in UploadTri.php TakeAGuess.php GetTriStats.php GetSomethingToGuess.php; do
  printf '%-24s %s\n' "$script" "$(awk '/Requests\/sec:/ { print $2 " req/s" } /Non-2xx/ { print "non-2xx: " $NF }' \
    "$work/wrk-$script.out" | paste -sd' ')"
done
echo "database $(du -m "$work/data/prismara.sqlite3" | cut -f1) MB, log at the end $(du -m "$wal" | cut -f1) MB"
