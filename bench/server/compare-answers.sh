#!/usr/bin/env bash
# Compares server builds on "TakeAGuess.php" over PostgreSQL, the request every limit is
# counted on: one player answers one Tri at 64 connections (wrk), as in run.sh, with the
# answer limits lifted but still counted. The builds take turns, each round on a fresh
# database of one throwaway cluster, so that a change of the machine's load falls on all.
# Prints each run's rate, p99, and the CPU the server and PostgreSQL spent per answer.
# With --sqlite the same on SQLite, each round on a fresh database file.
#
#   bench/server/compare-answers.sh [--sqlite] NAME=BINARY... [ROUNDS [SECONDS]]   (default 3 rounds of 10 s)
#   e.g. before=old/prismara-server after=build-bench-server/server/prismara-server
set -euo pipefail
cd "$(dirname "$0")/../.."
sqlite=false
if [ "${1:-}" = --sqlite ]; then
  sqlite=true
  shift
fi
builds=()
while [ $# -gt 0 ] && [[ $1 == *=* ]]; do
  builds+=("$1")
  shift
done
[ ${#builds[@]} -gt 0 ] || { sed -n 2,11p "$0" >&2; exit 2; }
rounds=${1:-3}
seconds=${2:-10}
connections=64
port=18644
pg_port=55434

source bench/server/common.sh
use_work_folder compare
chmod 755 "$work"
if ! $sqlite; then
  trap 'tests/server/pg-test-cluster.sh stop "$work/pg.state" >/dev/null 2>&1 || true; stop_and_clean_up' EXIT
  tests/server/pg-test-cluster.sh start "$work/pg.state" "$pg_port" >/dev/null
fi

postgres_ticks() {
  $sqlite && { echo 0; return; }
  # A process may end between the listing and the reading.
  { cat /proc/[0-9]*/stat 2>/dev/null || true; } | awk '$2 == "(postgres)" { t += $14 + $15 } END { print t + 0 }'
}
per_answer() { awk -v t="$1" -v r="$2" -v s="$seconds" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.0f", 1e6 * t / hz / (r * s) }'; }

run=0
declare -A total_rps
for round in $(seq 1 "$rounds"); do
  for build in "${builds[@]}"; do
    name=${build%%=*}
    run=$((run + 1))
    if $sqlite; then
      storage=(--data "$work/run$run")
    else
      psql -q -h 127.0.0.1 -p "$pg_port" -U postgres -c "CREATE DATABASE run$run" postgres
      storage=(--postgres "postgresql://postgres@127.0.0.1:$pg_port/run$run")
    fi
    "${build#*=}" --port "$port" --quiet --connections-per-address 256 --answers-per-hour 1000000000 \
      --network-answers-per-hour 1000000000 "${storage[@]}" >"$work/server.log" 2>&1 &
    server=$!
    pids=("$server")
    wait_for_server "$server" "$port"
    tri=$(bench_tri "$port")
    server_before=$(cpu_ticks "$server")
    postgres_before=$(postgres_ticks)
    read -r rps p99 < <(measure "http://127.0.0.1:$port/TakeAGuess.php" \
      "username=bench&answer=wrong&tri=$tri&timespent=5&hints=0&tries=0")
    server_cpu=$(per_answer $(($(cpu_ticks "$server") - server_before)) "$rps")
    postgres_cpu=$(per_answer $(($(postgres_ticks) - postgres_before)) "$rps")
    printf '%-12s round %d: %6s req/s, p99 %7s ms, CPU per answer: server %4s us, PostgreSQL %4s us (load %s)\n' \
      "$name" "$round" "$rps" "$p99" "$server_cpu" "$postgres_cpu" "$(cut -d' ' -f1 /proc/loadavg)"
    total_rps[$name]=$((${total_rps[$name]:-0} + rps))
    kill "$server"
    wait "$server" || true
  done
done
# One round swings by more than the limits cost: compare the builds on their means.
for build in "${builds[@]}"; do
  name=${build%%=*}
  printf '%-12s mean over %d rounds: %6d req/s\n' "$name" "$rounds" "$((total_rps[$name] / rounds))"
done
