#!/usr/bin/env bash
# The shipped game started as a player's desktop starts it: its answers to --help and
# --version, its refusal without a display, and a clean quit when the session sends SIGTERM.
set -uo pipefail
game=$1
fail() { echo "FAILED: $*" >&2; exit 1; }

"$game" --version | grep -qx 'Prismara 1.0.0' || fail "--version"
env -u DISPLAY "$game" --help | grep -q -- '--server URL' || fail "--help without a display"

output=$(env -u DISPLAY "$game" 2>&1); status=$?
[ "$status" -eq 1 ] || fail "without a display the game exited with $status, not 1"
echo "$output" | grep -q 'needs a graphical display' || fail "without a display it said: $output"

"$game" --bogus >/dev/null 2>&1; status=$?
[ "$status" -eq 2 ] || fail "an unknown option exited with $status, not 2"

# SIGTERM: the game must quit through the application (status 0), not die of the signal (143).
[ -n "${DISPLAY:-}" ] || fail "the SIGTERM check needs a display (run under xvfb-run)"
config=$(mktemp -d); trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME=$config PRISMARA_SERVER_URL=http://127.0.0.1:9/ "$game" &
pid=$!
# A loaded machine (the fuzzers run beside this test) can take many seconds to show it.
for _ in $(seq 1 600); do
  xdotool search --all --pid "$pid" --name '^Prismara$' >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --all --pid "$pid" --name '^Prismara$' >/dev/null 2>&1 || fail "no window appeared within 60 s"
kill -TERM "$pid"
for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "still running 15 s after SIGTERM"; }
wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "after SIGTERM the game exited with $status, not 0"
echo "launch checks passed"
