#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL cluster for the server tests.
#   pg-test-cluster.sh start STATE_FILE PORT   creates a cluster in a new temporary directory,
#                                             listening on 127.0.0.1:PORT only, and writes
#                                             the directory's path into STATE_FILE
#   pg-test-cluster.sh stop STATE_FILE         stops that cluster and removes its directory
# PostgreSQL refuses to run as root, so as root the cluster runs as the postgres user.
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
action=$1
state=$2

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
  port=$3
  if [ -f "$state" ]; then "$0" stop "$state" || true; fi
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "port $port is in use; choose another with -DPRISMARA_TEST_POSTGRES_PORT" >&2
    exit 1
  fi
  dir=$(mktemp -d /tmp/prismara-pg.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  echo "$dir" > "$state"
  as_owner "$bin/initdb" -D "$dir/data" -U postgres -A trust --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=200" start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  echo "PostgreSQL test cluster on 127.0.0.1:$port in $dir"
  ;;
stop)
  [ -f "$state" ] || exit 0
  dir=$(cat "$state")
  if [ -d "$dir/data" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case "$dir" in /tmp/prismara-pg.*) rm -rf "$dir" ;; esac
  rm -f "$state"
  ;;
*)
  echo "usage: $0 start STATE_FILE PORT | stop STATE_FILE" >&2
  exit 2
  ;;
esac
