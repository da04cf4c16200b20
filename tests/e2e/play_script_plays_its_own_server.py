#!/usr/bin/env python3
"""scripts/play.sh with stand-ins for the server and the game: the game is pointed at the
address that the server it started says it listens on, the server is stopped when the game
ends, and a server that does not start means no game.

    play_script_plays_its_own_server.py PLAY_SCRIPT"""

import os
import subprocess
import sys
import tempfile
import time

PLAY = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAILED {message}", flush=True)


def fake_build(folder, server_script):
    os.makedirs(os.path.join(folder, "server"))
    game_folder = os.path.join(folder, "Source", "Prismara_artefacts", "Debug")
    os.makedirs(game_folder)
    with open(os.path.join(folder, "CMakeCache.txt"), "w") as cache:
        cache.write("CMAKE_BUILD_TYPE:STRING=Debug\n")
    programs = {
        os.path.join(folder, "server", "prismara-server"): server_script,
        # The game writes down what it was started with, then quits as a player would.
        os.path.join(game_folder, "Prismara"): f'#!/bin/sh\nprintf "%s\\n" "$@" > "{folder}/game-arguments"\n',
    }
    for path, text in programs.items():
        with open(path, "w") as program:
            program.write(text)
        os.chmod(path, 0o755)


def play(folder):
    return subprocess.run([PLAY, folder, os.path.join(folder, "data")], capture_output=True, text=True, timeout=60)


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A stopped server that its parent has not reaped yet is gone as far as the player cares.
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] != "Z"


with tempfile.TemporaryDirectory() as folder:
    # A port no other server uses, so the game's address can only come from this server's word.
    fake_build(folder, f'#!/bin/sh\necho $$ > "{folder}/server-pid"\n'
                       'echo "prismara-server listening on 127.0.0.1:18642 (SQLite in $2)"\nexec sleep 60\n')
    finished = play(folder)
    check(finished.returncode == 0, f"play.sh ended with {finished.returncode}: {finished.stderr}")
    with open(os.path.join(folder, "game-arguments")) as arguments:
        given = arguments.read().split()
    check(given == ["--server", "http://127.0.0.1:18642/"], f"the game was started with {given}")
    server_pid = int(open(os.path.join(folder, "server-pid")).read())
    end = time.monotonic() + 5
    while alive(server_pid) and time.monotonic() < end:
        time.sleep(0.05)
    check(not alive(server_pid), "the server still runs after the game ended")

with tempfile.TemporaryDirectory() as folder:
    fake_build(folder, '#!/bin/sh\necho "prismara-server: 127.0.0.1:8642 is in use" >&2\nexit 1\n')
    finished = play(folder)
    check(finished.returncode != 0, "play.sh succeeded although its server did not start")
    check(not os.path.exists(os.path.join(folder, "game-arguments")), "the game started without its server")
    check("is in use" in finished.stderr, f"the server's own words were not passed on: {finished.stderr!r}")

print("play script failed" if failures else "play script passed", flush=True)
sys.exit(1 if failures else 0)
