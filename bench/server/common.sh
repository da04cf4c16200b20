# Shell functions of the server benchmarks (sourced by run.sh, edge.sh and soak.sh); measure and
# wait_for_server expect $work, $seconds and $connections to be set.

# Prints the server to measure: PRISMARA_SERVER_BINARY if set, else a Release build in BUILD.
server_binary() { # BUILD
  if [ -n "${PRISMARA_SERVER_BINARY:-}" ]; then
    realpath "$PRISMARA_SERVER_BINARY"
    return
  fi
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Release -DPRISMARA_BUILD_CLIENT=OFF -DPRISMARA_BUILD_TESTS=OFF \
    -DPRISMARA_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$1" -j2 --target prismara-server >/dev/null
  echo "$PWD/$1/server/prismara-server"
}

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

# Makes $work, a folder of its own, and on exit stops the processes listed in $pids and
# removes it.
use_work_folder() { # NAME
  work=$(mktemp -d "/tmp/prismara-$1.XXXXXX")
  pids=()
  trap stop_and_clean_up EXIT
}
stop_and_clean_up() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

# The processor time a process has spent, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The form fields of the benchmarks' player, "bench".
bench_account="username=bench&password=benchmark"

# Makes the player "bench" on the server at PORT, logged in from this machine.
bench_player() { # PORT
  curl -s -d "$bench_account" "http://127.0.0.1:$1/CreateUser.php" >/dev/null
}

# Makes the player "bench" and a Tri of theirs on the server at PORT and prints the Tri's id:
# what "TakeAGuess.php" is measured on, one player answering one Tri.
bench_tri() { # PORT
  bench_player "$1"
  curl -s -d "username=bench&answer=1&data=[1,[0,0,1,0,0,1,255,0,0]]" "http://127.0.0.1:$1/UploadTri.php" | sed -n 2p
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
