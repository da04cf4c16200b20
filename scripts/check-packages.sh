#!/usr/bin/env bash
# Checks the Debian packages that `make package` built, as a fresh Debian 12 system sees them:
#
#  1. lintian reports no error, the desktop entry passes desktop-file-validate, systemd finds
#     nothing to complain about in the service unit;
#  2. mmdebstrap makes a fresh bookworm root and apt installs both packages into it, so their
#     declared dependencies are all that is there; every library the programs need resolves,
#     the maintainer scripts made the system user, enabled the service and registered the
#     conffile;
#  3. the server starts inside that root from the installed files as the service would (its
#     unit's command line, its /etc/default options, its user and state folder) and answers;
#  4. on a virtual display, a desktop menu (rofi) lists the installed entry with its icon and
#     starts the game from it, pointed at that server (screenshots in the artefact folder);
#  5. the client's end-to-end game runs with the installed game and server programs;
#  6. removing the server keeps its options and masks its service; purging leaves nothing;
#  7. scripts/check-service.sh tries the server as a service under a running systemd (it says
#     why and passes over it where this machine cannot boot a container).
#
# Without Debian's mirror mmdebstrap cannot work; the packages are then only unpacked with
# dpkg -x and their programs checked with ldd against this machine's libraries.
#
#     scripts/check-packages.sh [--without-game] [PACKAGE_DIR [ARTEFACT_DIR]]
#
# as root; PACKAGE_DIR defaults to build-package. --without-game leaves out step 5.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
with_game=1
if [ "${1:-}" = --without-game ]; then
  with_game=""
  shift
fi
package_dir=$(cd "${1:-$here/build-package}" && pwd)
artefacts=${2:-$package_dir/check-artefacts}
client_deb=$(ls "$package_dir"/prismara_*.deb)
server_deb=$(ls "$package_dir"/prismara-server_*.deb)
work=$(mktemp -d /tmp/prismara-packages.XXXXXX)
root=$work/root
pids=()

cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
step() { echo "--- $*"; }
mkdir -p "$artefacts"
rm -f "$artefacts"/*.png

step "lintian"
lintian --fail-on error "$client_deb" "$server_deb"

step "desktop entry"
dpkg-deb -x "$client_deb" "$work/client"
desktop-file-validate "$work/client/usr/share/applications/prismara.desktop"

step "service unit"
# systemd checks every directive; its program must exist, so the unit is pointed at the
# unpacked one. Any complaint, even an ignored directive, fails the check.
dpkg-deb -x "$server_deb" "$work/server"
mkdir "$work/unit"
sed "s|^ExecStart=/usr/bin/|ExecStart=$work/server/usr/bin/|" \
  "$work/server/lib/systemd/system/prismara-server.service" >"$work/unit/prismara-server.service"
complaints=$(systemd-analyze verify --man=no "$work/unit/prismara-server.service" 2>&1) || true
[ -z "$complaints" ] || fail "systemd-analyze verify: $complaints"

step "a fresh Debian 12 root with both packages"
# The packages are copied in and installed by apt inside the root, which fetches what they
# declare they depend on and nothing they merely recommend.
if mmdebstrap --variant=apt \
  --customize-hook="copy-in $client_deb $server_deb /tmp" \
  --customize-hook='chroot "$1" apt-get install -y --no-install-recommends /tmp/'"$(basename "$client_deb")"' /tmp/'"$(basename "$server_deb")" \
  bookworm "$root" >"$artefacts/mmdebstrap.log" 2>&1; then
  in_root() { chroot "$root" "$@"; }
else
  echo "mmdebstrap failed (see $artefacts/mmdebstrap.log); checking the unpacked files instead"
  rm -rf "$root"
  dpkg-deb -x "$client_deb" "$root"
  dpkg-deb -x "$server_deb" "$root"
  in_root() { local program=$1; shift; "$root$program" "$@"; }
  fallback=1
fi

step "libraries"
for program in /usr/bin/Prismara /usr/bin/prismara-server; do
  if [ -z "${fallback:-}" ]; then
    libraries=$(chroot "$root" ldd "$program")
  else
    libraries=$(ldd "$root$program")
  fi
  ! grep 'not found' <<<"$libraries" || fail "$program misses libraries"
done
in_root /usr/bin/Prismara --version | grep -qx 'Prismara 1.0.0' || fail "the installed game's --version"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
server_url="http://127.0.0.1:$port/"
if [ -z "${fallback:-}" ]; then
  step "maintainer scripts"
  chroot "$root" getent passwd prismara >/dev/null || fail "no system user prismara"
  [ -L "$root/etc/systemd/system/multi-user.target.wants/prismara-server.service" ] ||
    fail "the service was not enabled"
  chroot "$root" dpkg-query -W -f='${Conffiles}\n' prismara-server | grep -q /etc/default/prismara-server ||
    fail "/etc/default/prismara-server is not a conffile"

  step "the server started as its service starts it"
  # There is no systemd in the root, so its part is played here: the state folder that
  # StateDirectory= makes, then the unit's command line as the unit's user with the options
  # of /etc/default/prismara-server, which is where this check picks the port.
  unit=$root/lib/systemd/system/prismara-server.service
  exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
  user=$(sed -n 's/^User=//p' "$unit")
  grep -qx 'StateDirectory=prismara' "$unit" || fail "the unit has no StateDirectory"
  install -d -m 0750 "$root/var/lib/prismara"
  chroot "$root" chown "$user:$user" /var/lib/prismara
  sed -i "s|^PRISMARA_SERVER_OPTIONS=.*|PRISMARA_SERVER_OPTIONS=\"--port $port\"|" \
    "$root/etc/default/prismara-server"
  chroot "$root" setpriv --reuid "$user" --regid "$user" --init-groups --no-new-privs \
    sh -c "set -a; . /etc/default/prismara-server; exec $exec_start" >"$artefacts/server.log" 2>&1 &
else
  step "the unpacked server"
  mkdir -p "$work/data"
  "$root/usr/bin/prismara-server" --port "$port" --data "$work/data" >"$artefacts/server.log" 2>&1 &
fi
server_pid=$!
pids+=("$server_pid")
answer=""
for _ in $(seq 1 100); do
  answer=$(curl -s -X POST "${server_url}VersionCheck.php" || true)
  [ -n "$answer" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the server exited: $(cat "$artefacts/server.log")"
  sleep 0.1
done
[ "$(head -n 2 <<<"$answer" | tr '\n' ' ')" = "succes 1.0.0 " ] || fail "VersionCheck.php answered: $answer"
echo "the server answers VersionCheck.php: $(head -n 2 <<<"$answer" | tr '\n' ' ')"
if [ -z "${fallback:-}" ]; then
  [ "$(chroot "$root" stat -c %U /var/lib/prismara/prismara.sqlite3)" = prismara ] ||
    fail "the database is not the service user's"
fi

step "the desktop menu starts the game"
read -r display < <(
  exec 3>&1
  # -noreset: the server would otherwise reset when the menu, its last client, quits, and
  # could refuse the game it starts meanwhile.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null &
  echo "$!" >"$work/xvfb.pid"
)
pids+=("$(cat "$work/xvfb.pid")")
export DISPLAY=":$display"
# The menu reads the installed entry and icon; its command finds the installed game first.
menu_environment=(env XDG_DATA_DIRS="$root/usr/share:/usr/share" XDG_CONFIG_HOME="$work/config"
  PATH="$root/usr/bin:$PATH" PRISMARA_SERVER_URL="$server_url")
"${menu_environment[@]}" rofi -show drun -show-icons -filter Prismara -theme-str 'window { width: 480px; }' &
pids+=("$!")
for _ in $(seq 1 100); do xdotool search --class rofi >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --class rofi >/dev/null 2>&1 || fail "the menu did not open"
# The picture is taken once the logo's orange shows, that is once the menu drew the icon.
shows_icon() {
  import -window root "$artefacts/menu.png"
  [ "$(convert "$artefacts/menu.png" -fuzz 8% -fill white -opaque '#f39c34' -fill black +opaque white \
    -format '%[fx:mean > 0.001]' info:)" = 1 ]
}
for _ in $(seq 1 50); do shows_icon && break; sleep 0.1; done
shows_icon || fail "the menu shows no Prismara icon"
xdotool key Return
window=""
for _ in $(seq 1 150); do
  window=$(xdotool search --name '^Prismara$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the menu entry started no game window"
game_pid=$(xdotool getwindowpid "$window")
pids+=("$game_pid")
[ "$(readlink "/proc/$game_pid/exe")" = "$root/usr/bin/Prismara" ] || fail "the menu started another game program"
# The start screen asks the server for the version first: a second VersionCheck.php in its log.
version_checks() { grep -c 'VersionCheck.php' "$artefacts/server.log" || true; }
for _ in $(seq 1 100); do [ "$(version_checks)" -ge 2 ] && break; sleep 0.1; done
[ "$(version_checks)" -ge 2 ] || fail "the game from the menu did not reach the server"
import -window root "$artefacts/game-from-menu.png"
kill -TERM "$game_pid"
kill -TERM "$server_pid"
wait "$server_pid" || fail "the server did not stop cleanly on SIGTERM"

if [ -n "$with_game" ]; then
  step "the end-to-end game with the installed programs"
  "$here/scripts/fetch-photographs.sh" "$work/photographs"
  python3 "$here/tests/e2e/play_a_whole_game.py" "$root/usr/bin/Prismara" "$root/usr/bin/prismara-server" \
    "$work/photographs" "$artefacts/game"
fi

if [ -z "${fallback:-}" ]; then
  step "removing and purging the server"
  chroot "$root" dpkg --remove prismara-server >/dev/null
  [ -f "$root/etc/default/prismara-server" ] || fail "removing took the options file"
  [ -L "$root/etc/systemd/system/prismara-server.service" ] || fail "removing did not mask the service"
  chroot "$root" dpkg --purge prismara-server >/dev/null
  for left in /etc/default/prismara-server /var/lib/prismara /etc/systemd/system/prismara-server.service \
    /etc/systemd/system/multi-user.target.wants/prismara-server.service; do
    [ ! -e "$root$left" ] && [ ! -L "$root$left" ] || fail "purging left $left"
  done
fi

step "the service under systemd"
"$here/scripts/check-service.sh" "$package_dir" "$artefacts"

echo "Packages checked: $(basename "$client_deb") $(basename "$server_deb")"
