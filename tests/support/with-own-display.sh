#!/bin/bash
# Runs a command on a virtual X display of its own. Tests run in parallel, and windows of
# two tests on one display can cover and expose each other, which shows up as paints a
# test did not ask for. Xvfb picks a free display number itself (-displayfd), so parallel
# starts never race for one.
set -uo pipefail

coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
xvfb_pid=$XVFB_PID
if ! read -r -t 20 display <&"${XVFB[0]}"; then
    echo "with-own-display: Xvfb did not start" >&2
    kill "$xvfb_pid" 2>/dev/null
    exit 1
fi
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT

DISPLAY=":$display" "$@"
