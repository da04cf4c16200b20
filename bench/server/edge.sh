#!/usr/bin/env bash
# Measures what strangers can do to prismara-server over loopback, 127.0.X.Y standing in for
# separate machines:
#  - guest log-in floods from 3 addresses (64 connections each) and from 100 addresses (2
#    each, one per /24), while wrk measures "GetSubject.php" at 64 connections and one player
#    logs in again and again from another address (Argon2id interactive);
#  - a gallery of 24 full-size Tris (1000 triangles each): the CPU of an unchanged page per
#    request, "GetSubject.php" alone and beside 4 connections looping on the gallery (taking
#    turns for ROUNDS rounds), and the memory that 600 clients add that ask for the page and
#    never read it.
#
#   bench/server/edge.sh [SECONDS [ROUNDS]]   (default 10 seconds per measurement, 3 rounds)
#   PRISMARA_SERVER_BINARY=path/to/prismara-server bench/server/edge.sh
#                                         measures that build instead (e.g. an older one)
#
# Builds a Release server in build-bench-server unless given one; removes what it made.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-10}
reader_rounds_count=${2:-3}
connections=64
port=18643
clients="$PWD/bench/server/edge_clients.py"

source bench/server/common.sh
server_bin=$(server_binary build-bench-server)

use_work_folder edge

start_server() { # DATA_FOLDER
  "$server_bin" --port "$port" --quiet --connections-per-address 256 --uploads-per-hour 1000000 \
    --guest-password benchguest --data "$work/$1" >"$work/server-$1.log" 2>&1 &
  server=$!
  pids+=("$server")
  wait_for_server "$server" "$port"
}
stop_server() {
  kill "$server"
  wait "$server" || true
}
post() { curl -s -d "$2" "http://127.0.0.1:$port/$1"; }
percent_less() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", 100 * (a - b) / a }'; }
rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
url="http://127.0.0.1:$port"

# --- guest log-in floods
start_server flood
post CreateUser.php "username=player&password=player-password" >/dev/null
floods=()
for spread in "3 64" "100 2"; do
  read -r addresses per_address <<<"$spread"
  python3 "$clients" flood "$port" "$((seconds + 2))" "$addresses" "$per_address" benchguest >"$work/flood.out" &
  flood=$!
  sleep 1
  read -r rps p99 < <(measure "$url/GetSubject.php" "")
  wait "$flood"
  floods+=("$addresses addresses x $per_address connections: GetSubject.php $rps req/s, p99 $p99 ms;"
    " player's log-in p50/p99/count $(cut -d' ' -f1-3 "$work/flood.out" | tr ' ' /) ms"
    "   $(cut -d' ' -f4- "$work/flood.out")")
done
stop_server

# --- the gallery
start_server gallery
post CreateUser.php "username=maker&password=maker-password" >/dev/null
for i in $(seq 1 24); do
  data=$(python3 -c 'import random; random.seed('"$i"'); r = random.random
print("[1," + ",".join("[%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%d,%d,%d]" % (r(), r(), r(), r(), r(), r(),
      random.randrange(256), random.randrange(256), random.randrange(256)) for _ in range(1000)) + "]")')
  post UploadTri.php "username=maker&answer=1&data=$data" >/dev/null
done
page_bytes=$(curl -s "$url/gallery" | wc -c)
before=$(cpu_ticks "$server")
read -r gallery_rps gallery_p99 < <(measure "$url/gallery" GET 4)
after=$(cpu_ticks "$server")
cpu_per_request=$(awk -v t=$((after - before)) -v r="$gallery_rps" -v s="$seconds" -v hz="$(getconf CLK_TCK)" \
  'BEGIN { printf "%.3f", 1000 * t / hz / (r * s) }')
# A round's rate swings by several per cent on a small machine, more than the readers' cost:
# alone and beside take turns, and the cost is that of the sums.
alone_rps=0 beside_rps=0 reader_rounds=()
for _ in $(seq 1 "$reader_rounds_count"); do
  read -r alone alone_p99 < <(measure "$url/GetSubject.php" "")
  ( BODY= wrk -t1 -c4 -d"$((seconds + 2))s" "$url/gallery" >/dev/null ) &
  readers=$!
  sleep 1
  read -r beside beside_p99 < <(measure "$url/GetSubject.php" "")
  wait "$readers"
  alone_rps=$((alone_rps + alone)) beside_rps=$((beside_rps + beside))
  reader_rounds+=("$(percent_less "$alone" "$beside")")
done
sleep 1
rss_before=$(rss_mb "$server")
python3 "$clients" slow-readers "$port" 600 8 gallery >"$work/slow.out" &
slow=$!
sleep 6
rss_during=$(rss_mb "$server")
wait "$slow"
sleep 2
rss_after=$(rss_mb "$server")
stop_server

echo
echo "$(basename "$server_bin") at $server_bin, $(nproc) cores; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Guest log-in floods (wrk -t2 -c$connections -d${seconds}s on GetSubject.php):"
printf '  %s\n' "${floods[@]}"
echo "Gallery of 24 full-size Tris ($page_bytes bytes a page):"
echo "  unchanged page, 4 connections: $gallery_rps req/s, p99 $gallery_p99 ms, $cpu_per_request ms CPU per request"
echo "  GetSubject.php over $reader_rounds_count rounds in turn: $((alone_rps / reader_rounds_count)) req/s alone," \
  "$((beside_rps / reader_rounds_count)) req/s beside 4 looping gallery readers" \
  "($(percent_less "$alone_rps" "$beside_rps") % less; by round ${reader_rounds[*]} %)"
echo "  $(cat "$work/slow.out") clients that never read the page: server memory $rss_before MB before," \
  "$rss_during MB while they wait, $rss_after MB after"
