#!/usr/bin/env bash
# Measures prismara-server with wrk over loopback: a read ("GetSubject.php") and a durable
# write ("TakeAGuess.php") at 64 connections, on SQLite and on PostgreSQL, each as a ratio
# to a static file served by nginx in the same run (the machine's ceiling). Then checks
# log-ins and "GetSubject.php" while slow clients hold connections open, each sending one
# header line every 2 s and opening a new connection when the server closes one at its
# deadline. They come from 50 loopback addresses (127.0.1.x), as from many machines: from
# one address, all but the first 64 would be refused at once.
#
#   bench/server/run.sh [SECONDS [SLOW_CLIENTS [FLOOD_SECONDS]]]   (default 10 seconds per
#                        measurement, 1000 slow clients, a flood of 120 s)
#
# The flood: after the TakeAGuess.php measurement, FLOOD_SECONDS of answers under made-up
# names, each new (none has a session, so each is refused), then TakeAGuess.php again: the
# limits must keep nothing of them, so the rate after is the rate before. 0 skips it.
#
# Builds a Release server in build-bench-server (PRISMARA_SERVER_BINARY names one to use
# instead), starts a throwaway PostgreSQL cluster
# on 127.0.0.1:55433 and removes everything it made afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-10}
slow_clients=${2:-1000}
flood_seconds=${3:-120}
floods=()
connections=64
build=build-bench-server
server_port=18642
nginx_port=18080
pg_port=55433

source bench/server/common.sh
server_bin=$(server_binary "$build")

work=$(mktemp -d /tmp/prismara-bench.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  tests/server/pg-test-cluster.sh stop "$work/pg.state" || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- the ceiling: nginx serving a static file of the size of a subject reply
printf 'succes,1,apple' >"$work/static.txt"
cat >"$work/nginx.conf" <<NGINX
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work;
  }
}
NGINX
nginx -c "$work/nginx.conf"
read -r nginx_rps nginx_p99 < <(measure "http://127.0.0.1:$nginx_port/static.txt" GET)

results=()
# wrk's connections all come from 127.0.0.1, as many as an address may hold, and those of
# the measurement before may still be closing: allow the address more.
server_args=(--port "$server_port" --quiet --connections-per-address 256)

run_backend() { # NAME SERVER_ARGS...
  local name=$1
  shift
  # One player answers one Tri as fast as it can: lift the answer limits to measure writes
  # (they are still counted).
  "$server_bin" "${server_args[@]}" --answers-per-hour 1000000000 --network-answers-per-hour 1000000000 "$@" \
    >"$work/server-$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  wait_for_server "$pid" "$server_port"
  local tri
  tri=$(bench_tri "$server_port")
  read -r read_rps read_p99 < <(measure "http://127.0.0.1:$server_port/GetSubject.php" "")
  local guess="username=bench&answer=wrong&tri=$tri&timespent=5&hints=0&tries=0"
  read -r write_rps write_p99 < <(measure "http://127.0.0.1:$server_port/TakeAGuess.php" "$guess")
  results+=("$name GetSubject.php $read_rps $read_p99" "$name TakeAGuess.php $write_rps $write_p99")
  # A flood of answers under made-up names, each new: none may slow the answers after it.
  if [ "$flood_seconds" -gt 0 ]; then
    TRI=$tri wrk -t2 -c"$connections" -d"${flood_seconds}s" -s "$PWD/bench/server/made-up-guesses.lua" \
      "http://127.0.0.1:$server_port/TakeAGuess.php" >"$work/flood.out"
    read -r after_rps after_p99 < <(measure "http://127.0.0.1:$server_port/TakeAGuess.php" "$guess")
    results+=("$name TakeAGuess.php-after-flood $after_rps $after_p99")
    floods+=("$name: $(awk '/requests in/ { print $1 }' "$work/flood.out") made-up names in ${flood_seconds} s, \
then TakeAGuess.php at $(awk -v a="$after_rps" -v b="$write_rps" 'BEGIN { printf "%.0f", 100 * a / b }') % of its rate before")
  fi
  kill "$pid"
  wait "$pid" || true
}

run_backend SQLite --data "$work/sqlite"
tests/server/pg-test-cluster.sh start "$work/pg.state" "$pg_port" >/dev/null
run_backend PostgreSQL --postgres "postgresql://postgres@127.0.0.1:$pg_port/postgres"

# --- slow clients: connections that drip a header line every two seconds
"$server_bin" "${server_args[@]}" --data "$work/slow" >"$work/server-slow.log" 2>&1 &
pids+=("$!")
wait_for_server "$!" "$server_port"
# A player's log-in checks an Argon2id hash; the guest's password is compared as text.
bench_player "$server_port"
login="$bench_account&deviceid=bench"
read -r login_rps login_p99 < <(measure "http://127.0.0.1:$server_port/LogIn.php" "$login" 1)
read -r subject_rps subject_p99 < <(measure "http://127.0.0.1:$server_port/GetSubject.php" "")
# One perl process (perl-base is part of every Debian) holds the connections, so the
# clients themselves cost no CPU worth mentioning.
perl -MIO::Socket::INET -MIO::Select -e '
  $SIG{PIPE} = "IGNORE";
  sub slow { my $i = shift;
    my $c = IO::Socket::INET->new(PeerAddr => "127.0.0.1:'"$server_port"'", LocalAddr => "127.0.1." . (1 + $i % 50))
      or return undef;
    print {$c} "POST /LogIn.php HTTP/1.1\r\nHost: x\r\n";
    $c }
  my @c = map { slow($_) } 0 .. '"$slow_clients"' - 1;
  while (sleep 2) {
    for my $i (0 .. $#c) {
      next if $c[$i] && !IO::Select->new($c[$i])->can_read(0) && print {$c[$i]} "X-Slow: 1\r\n";
      close $c[$i] if $c[$i];
      $c[$i] = slow($i);
    } }' &
pids+=("$!")
sleep 1
# Established connections to the server now (/proc/net/tcp, state 01).
open_connections() {
  awk -v port=":$(printf '%04X' "$server_port")" '$2 ~ port "$" && $4 == "01"' /proc/net/tcp | wc -l
}
slow_open=$(open_connections)
read -r slow_rps slow_p99 < <(measure "http://127.0.0.1:$server_port/LogIn.php" "$login" 1)
read -r slow_subject_rps slow_subject_p99 < <(measure "http://127.0.0.1:$server_port/GetSubject.php" "")
slow_open_after=$(open_connections)

echo
echo "wrk -t2 -c$connections -d${seconds}s over loopback, $(nproc) cores"
printf '%-11s %-24s %10s %10s %8s\n' backend request "req/s" "p99 ms" "ceiling"
printf '%-11s %-24s %10s %10s %8s\n' nginx "static file" "$nginx_rps" "$nginx_p99" "100 %"
for line in "${results[@]}"; do
  read -r name request rps p99 <<<"$line"
  printf '%-11s %-24s %10s %10s %7s%%\n' "$name" "$request" "$rps" "$p99" "$(awk -v a="$rps" -v b="$nginx_rps" 'BEGIN { printf "%.0f", 100 * a / b }')"
done
for line in "${floods[@]}"; do echo "$line"; done
echo
echo "With $slow_clients slow clients connected ($slow_open connections open before, $slow_open_after after the"
echo "measurements; a p99 of 0 means no request was answered):"
echo "  LogIn.php (Argon2id interactive), 1 connection: p99 $login_p99 ms alone, $slow_p99 ms with them"
echo "  GetSubject.php, $connections connections: $subject_rps req/s alone, $slow_subject_rps req/s with them"
