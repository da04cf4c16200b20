# Shell functions of the server benchmarks (sourced by run.sh and edge.sh); they expect $work,
# $seconds and $connections to be set.

# Runs wrk and prints "requests_per_second p99_in_ms". A BODY of GET sends plain GETs
# instead of form POSTs.
measure() { # URL BODY [CONNECTIONS]
  local c=${3:-$connections} script=(-s "$(dirname "${BASH_SOURCE[0]}")/post.lua")
  [ "$2" = GET ] && script=()
  BODY=$2 wrk -t"$((c < 2 ? 1 : 2))" -c"$c" -d"${seconds}s" --latency "${script[@]}" "$1" >"$work/wrk.out"
  awk '
    /Requests\/sec:/ { rps = $2 }
    /^ +99%/ { v = $2; unit = v; gsub(/[0-9.]/, "", unit); gsub(/[a-z]/, "", v);
               p99 = unit == "us" ? v / 1000 : unit == "s" ? v * 1000 : unit == "m" ? v * 60000 : v }
    /Non-2xx/ { bad = $NF }
    /Socket errors/ { print "wrk: " $0 > "/dev/stderr" }
    END { if (bad > 0) { print "wrk: " bad " non-2xx replies" > "/dev/stderr" }
          printf "%.0f %.2f\n", rps, p99 }' "$work/wrk.out"
}

wait_for_server() { # PID PORT
  for _ in $(seq 1 100); do
    # Another server on the port (another benchmark) would answer in its place.
    kill -0 "$1" 2>/dev/null || { echo "the server exited: is port $2 in use?" >&2; exit 1; }
    curl -s -o /dev/null -X POST "http://127.0.0.1:$2/VersionCheck.php" && return 0
    sleep 0.1
  done
  echo "the server did not start" >&2
  exit 1
}
