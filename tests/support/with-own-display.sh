#!/bin/bash
# Runs a command on a virtual X display of its own. Tests run in parallel, and windows of
# two tests on one display can cover and expose each other, which shows up as paints a
# test did not ask for. Xvfb picks a free display number itself (-displayfd), so parallel
# starts never race for one. -noreset: by default an X server resets when its last client
# leaves, and a client connecting during the reset is refused; the check below is such a
# last client, and the test's own program connects right after it.
set -uo pipefail

xvfb_pid=
trap '[ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }' EXIT

# Starts an Xvfb and sets display; fails unless a client can connect to it.
start_display() {
    coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null; }
    xvfb_pid=$XVFB_PID
    read -r -t 20 display <&"${XVFB[0]}" && DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    return 1
}

started=
for _ in 1 2 3; do
    start_display && { started=yes; break; }
done
[ -n "$started" ] || { echo "with-own-display: no usable Xvfb display" >&2; exit 1; }

DISPLAY=":$display" "$@"
