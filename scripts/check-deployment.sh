#!/usr/bin/env bash
# Checks a deployment of several server processes on one PostgreSQL database behind nginx, as
# the server README describes it, by playing the protocol through nginx:
#
#  1. a throwaway PostgreSQL cluster, two prismara-server processes on it with --trust-proxy,
#     and Debian's nginx in front of them with packaging/nginx-prismara.conf as it ships (its
#     ports moved to free ones, a certificate made here for 127.0.0.1, one nginx worker so
#     that it alternates between the two); every request goes over TLS, checked against that
#     certificate, and plain HTTP only redirects to HTTPS;
#  2. a Tri uploaded through one process is guessed through the other; a log-out through one
#     ends the session on both;
#  3. the limits hold across both processes: answers per player and per network to one Tri,
#     uploads, guest log-ins per network (each process's request log shows it answered some);
#  4. one process is killed with SIGKILL while new accounts are being created: every account
#     acknowledged is stored, and the other process goes on serving.
#
#     scripts/check-deployment.sh [SERVER_BINARY]
#
# SERVER_BINARY defaults to build-deployment/server/prismara-server, built (Release, server
# only) when missing. Players come from loopback addresses 127.0.0.x and 127.0.1.x. Takes about
# a minute; not part of `make test`.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

server_bin=${1:-}
if [ -z "$server_bin" ]; then
  build=build-deployment
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPRISMARA_BUILD_CLIENT=OFF -DPRISMARA_BUILD_TESTS=OFF \
    -DPRISMARA_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" -j2 --target prismara-server >/dev/null
  server_bin=$PWD/$build/server/prismara-server
fi
server_bin=$(realpath "$server_bin")

pg_port=55434
nginx_port=18660
tls_port=18663
ports=(18661 18662)
work=$(mktemp -d /tmp/prismara-deployment.XXXXXX)
chmod 755 "$work"
pg_url="postgresql://postgres@127.0.0.1:$pg_port/postgres"
pids=("" "")
passed=0
failed=0

cleanup() {
  for pid in "${pids[@]}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null || true; done
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  tests/server/pg-test-cluster.sh stop "$work/pg.state" || true
  rm -rf "$work"
}
trap cleanup EXIT

check() { # DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passed=$((passed + 1))
  else
    echo "FAILED: $what"
    failed=$((failed + 1))
  fi
}

# A form POST through nginx over TLS from a loopback source address; prints "STATUS BODY" on
# one line, the body's line breaks as spaces.
post() { # FROM SCRIPT FORM
  local status
  status=$(curl -s --cacert "$work/cert.pem" --interface "$1" -o "$work/reply" -w '%{http_code}' -d "$3" \
    "https://127.0.0.1:$tls_port/$2")
  echo "$status $(tr '\n' ' ' <"$work/reply" | sed 's/ $//')"
}
status_of() { post "$@" | cut -d' ' -f1; }

start_server() { # INDEX LIMIT_OPTIONS...
  local i=$1
  shift
  # Password checks at the tests' strength: the check is about sharing, not about hashing.
  "$server_bin" --postgres "$pg_url" --port "${ports[$i]}" --trust-proxy --password-hashing minimal "$@" \
    >"$work/server$i.log" 2>&1 &
  pids[$i]=$!
  for _ in $(seq 1 100); do
    curl -s -o /dev/null -X POST "http://127.0.0.1:${ports[$i]}/VersionCheck.php" && return 0
    sleep 0.1
  done
  echo "server $i did not start:" >&2
  cat "$work/server$i.log" >&2
  exit 1
}

# How many requests of the script with the status a server's log shows.
served() { # INDEX SCRIPT STATUS
  grep -c " /$2 $3 " "$work/server$1.log" || true
}

# --- PostgreSQL, two servers, nginx with the shipped site
tests/server/pg-test-cluster.sh start "$work/pg.state" "$pg_port" >/dev/null
limits=(--answers-per-hour 4 --network-answers-per-hour 6 --uploads-per-hour 3 --guest-logins-per-hour 3
  --accounts-per-hour 100)
start_server 0 "${limits[@]}"
start_server 1 "${limits[@]}"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
sed -e "s/listen 80;/listen 127.0.0.1:$nginx_port;/" -e "s/listen 443 ssl;/listen 127.0.0.1:$tls_port ssl;/" \
  -e "s|/etc/letsencrypt/live/game.example.org/fullchain.pem|$work/cert.pem|" \
  -e "s|/etc/letsencrypt/live/game.example.org/privkey.pem|$work/key.pem|" \
  -e "s/127.0.0.1:8642/127.0.0.1:${ports[0]}/" -e "s/127.0.0.1:8643/127.0.0.1:${ports[1]}/" \
  packaging/nginx-prismara.conf >"$work/site.conf"
cat >"$work/nginx.conf" <<NGINX
worker_processes 1;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  include $work/site.conf;
}
NGINX
nginx -c "$work/nginx.conf"

# --- plain HTTP carries no password: it only sends the client to HTTPS
redirect=$(curl -s -o /dev/null -w '%{http_code} %{redirect_url}' -d "username=x&password=y" \
  "http://127.0.0.1:$nginx_port/LogIn.php")
check "plain HTTP redirects to HTTPS and serves nothing (got $redirect)" \
  [ "$redirect" = "301 https://127.0.0.1/LogIn.php" ]
check "HTTPS is served with the site's certificate" \
  [ "$(curl -s --cacert "$work/cert.pem" -o /dev/null -w '%{http_code}' "https://127.0.0.1:$tls_port/gallery")" = 200 ]
served_before=$(($(served 0 LogIn.php 401) + $(served 1 LogIn.php 401)))
check "the redirected log-in reached no server process" [ "$served_before" = 0 ]

# --- one Tri, made through one process and guessed through the other
[ "$(status_of 127.0.0.2 CreateUser.php "username=maker&password=secret99")" = 200 ]
upload=$(post 127.0.0.2 UploadTri.php "username=maker&answer=1&data=[1,[0,0,1,0,0,1,255,0,0]]")
tri=$(echo "$upload" | awk '{ print $NF }')
maker_process=$([ "$(served 0 UploadTri.php 200)" = 1 ] && echo 0 || echo 1)
other=$((1 - maker_process))
word=$(PRISMARA_POSTGRES_URL=$pg_url "$server_bin" admin list-tris | awk -F'\t' -v id="$tri" '$1 == id { print $3 }')
word=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote_plus(sys.argv[1]))' "$word")
[ "$(status_of 127.0.0.3 CreateUser.php "username=guesser&password=secret99")" = 200 ]
solved=no
for _ in 1 2; do
  reply=$(post 127.0.0.3 TakeAGuess.php "username=guesser&answer=$word&tri=$tri&timespent=5&hints=0&tries=0")
  [ "$(served "$other" TakeAGuess.php 200)" -ge 1 ] && [ "$reply" = "200 succes 1" ] && solved=yes && break
done
check "a Tri uploaded through process $maker_process is solved through process $other" [ "$solved" = yes ]

# --- a log-out through one process ends the session on both
[ "$(status_of 127.0.0.4 LogIn.php "username=guesser&password=secret99&deviceid=d4")" = 200 ]
[ "$(status_of 127.0.0.4 LogOut.php "username=guesser&deviceid=d4")" = 200 ]
refused_before=$(($(served 0 TakeAGuess.php 403) + $(served 1 TakeAGuess.php 403)))
statuses=""
for _ in 1 2; do
  statuses+=$(status_of 127.0.0.4 TakeAGuess.php "username=guesser&answer=x&tri=$tri&timespent=5&hints=0&tries=0")" "
done
both=no
[ "$statuses" = "403 403 " ] && [ "$(served 0 TakeAGuess.php 403)" -ge 1 ] && [ "$(served 1 TakeAGuess.php 403)" -ge 1 ] &&
  [ $(($(served 0 TakeAGuess.php 403) + $(served 1 TakeAGuess.php 403) - refused_before)) = 2 ] && both=yes
check "after a log-out through one process, both refuse the session" [ "$both" = yes ]

# Counts the replies of N posts with the status.
count_status() { # N STATUS FROM SCRIPT FORM
  local n=$1 wanted=$2 count=0
  shift 2
  for _ in $(seq 1 "$n"); do
    [ "$(status_of "$@")" = "$wanted" ] && count=$((count + 1))
  done
  echo "$count"
}

# --- the limits, counted across both processes
[ "$(status_of 127.0.0.5 CreateUser.php "username=amy&password=secret99")" = 200 ]
accepted=$(count_status 8 200 127.0.0.5 TakeAGuess.php "username=amy&answer=no&tri=$tri&timespent=5&hints=0&tries=0")
check "4 answers per player and Tri through both processes, not 8 (got $accepted)" [ "$accepted" = 4 ]

for i in $(seq 10 17); do
  [ "$(status_of "127.0.0.$i" CreateUser.php "username=bot$i&password=secret99")" = 200 ]
  status_of "127.0.0.$i" TakeAGuess.php "username=bot$i&answer=no&tri=$tri&timespent=5&hints=0&tries=0" >/dev/null
done
# Every answer so far came from 127.0.0.0/24 (the guesser's, amy's and the bots'), under the
# name of each; the request logs show the player's address.
accepted=$(cat "$work"/server?.log | grep -c " 127\.0\.0\.[0-9]* POST /TakeAGuess.php 200 " || true)
check "6 answers per network and Tri under all names, new accounts buy none (got $accepted)" [ "$accepted" = 6 ]
[ "$(status_of 127.0.1.5 CreateUser.php "username=neighbour&password=secret99")" = 200 ]
check "another network still answers" \
  [ "$(status_of 127.0.1.5 TakeAGuess.php "username=neighbour&answer=no&tri=$tri&timespent=5&hints=0&tries=0")" = 200 ]

uploads=$(count_status 4 200 127.0.0.2 UploadTri.php "username=maker&answer=1&data=[1,[0,0,1,0,0,1,0,0,255]]")
# The first upload above was one of the 3.
check "3 uploads an hour through both processes (got $((uploads + 1)))" [ $((uploads + 1)) = 3 ]

guests=0
for i in $(seq 40 45); do
  [ "$(status_of "127.0.2.$i" LogIn.php "username=Anonymous&password=417&deviceid=g$i")" = 200 ] && guests=$((guests + 1))
done
check "3 guest log-ins per network through both processes (got $guests)" [ "$guests" = 3 ]
both=no
[ "$(served 0 TakeAGuess.php 429)" -ge 1 ] && [ "$(served 1 TakeAGuess.php 429)" -ge 1 ] && both=yes
check "both processes refused answers past the limits" [ "$both" = yes ]

# --- SIGKILL one process while accounts are being created one after another
(
  for i in $(seq 1 100); do
    [ "$(status_of "127.0.3.$i" CreateUser.php "username=late$i&password=secret99")" = 200 ] && echo "late$i"
  done >"$work/acknowledged"
) &
creating=$!
sleep 1
kill -KILL "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
pids[0]=""
wait "$creating"
acknowledged=$(wc -l <"$work/acknowledged")
stored=$(PRISMARA_POSTGRES_URL=$pg_url "$server_bin" admin list-players | cut -f1)
lost=$(grep -cvxF -f <(echo "$stored") "$work/acknowledged" || true)
check "every acknowledged account is stored after SIGKILL of a process ($acknowledged of 100 acknowledged, $lost lost)" \
  [ "$lost" = 0 ]
check "at most the request under way at the kill went unanswered ($((100 - acknowledged)) of 100)" \
  [ $((100 - acknowledged)) -le 1 ]
after=$(count_status 20 200 127.0.0.5 GetSubject.php "")
check "the other process keeps serving: $after of 20 requests after the kill answered" [ "$after" = 20 ]

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
