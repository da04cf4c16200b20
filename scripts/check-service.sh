#!/usr/bin/env bash
# Checks prismara-server.service under a running systemd, as an operator meets it:
#
#  1. mmdebstrap makes a fresh bookworm root with systemd, D-Bus, the game package and what the
#     server package depends on, and systemd-nspawn boots it;
#  2. the server package is installed while systemd runs: its maintainer scripts make the user,
#     enable the service and start it, and it answers;
#  3. after a reboot the service is up again; systemd-analyze finds nothing wrong with the unit
#     and rates its exposure no worse than MAX_EXPOSURE;
#  4. stopped, it exits by itself; started with a port from /etc/default/prismara-server, it
#     answers there, as the unit's user, without privileges, able to write only its state
#     folder, where its database is;
#  5. removing the package stops the running service; purging takes its state.
#
# Where no container can boot here (no systemd-nspawn, no Debian mirror, a kernel or host that
# refuses), the check says why and ends without failing.
#
#     scripts/check-service.sh [PACKAGE_DIR [ARTEFACT_DIR]]
#
# as root; PACKAGE_DIR defaults to build-package.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
package_dir=$(cd "${1:-$here/build-package}" && pwd)
artefacts=${2:-$package_dir/check-artefacts}
client_deb=$(ls "$package_dir"/prismara_*.deb)
server_deb=$(ls "$package_dir"/prismara-server_*.deb)
# systemd-analyze security's overall exposure, in tenths (0 is best, 100 worst); the unit
# scores 1.5 today, so any weakening fails.
MAX_EXPOSURE=15
work=$(mktemp -d /tmp/prismara-service.XXXXXX)
root=$work/root
machine=prismara-check-$$
nspawn_pid=""
leader=""

# True once the container has gone, within a minute.
container_gone() {
  for _ in $(seq 1 600); do
    kill -0 "$nspawn_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
# Ends the container on any way out: systemd-nspawn asks its systemd to power off on SIGTERM;
# one that does not is killed with its whole PID namespace, through its init.
stop_container() {
  [ -n "$nspawn_pid" ] || return 0
  kill -TERM "$nspawn_pid" 2>/dev/null || true
  container_gone || kill -KILL "${leader:-$nspawn_pid}" 2>/dev/null || true
  wait "$nspawn_pid" 2>/dev/null || true
  nspawn_pid=""
}
cleanup() {
  stop_container
  rm -rf "$work"
}
trap cleanup EXIT
skip() {
  echo "SKIPPED the service check under systemd: $*"
  exit 0
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
step() { echo "--- $*"; }
mkdir -p "$artefacts"

command -v systemd-nspawn >/dev/null || skip "no systemd-nspawn (Debian package systemd-container)"

step "a fresh Debian 12 root with systemd"
# The server package itself is only copied in: it is installed once systemd runs. Its
# dependencies are there already, since the container has no network to fetch them.
server_depends=$(dpkg-deb -f "$server_deb" Depends)
if ! mmdebstrap --variant=apt --include=systemd,systemd-sysv,dbus,curl,man-db \
  --customize-hook="copy-in $client_deb $server_deb /root" \
  --customize-hook='chroot "$1" apt-get install -y --no-install-recommends /root/'"$(basename "$client_deb")" \
  --customize-hook='chroot "$1" apt-get satisfy -y --no-install-recommends "'"$server_depends"'"' \
  bookworm "$root" >"$artefacts/service-mmdebstrap.log" 2>&1; then
  skip "mmdebstrap could not make the root: $(tail -n 1 "$artefacts/service-mmdebstrap.log")"
fi

# Runs a command inside the container, in all its namespaces, with a plain environment.
in_container() {
  nsenter --target "$leader" --all env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"
}

# Boots the root; $1 names the console log. Fails if systemd in it does not come up.
boot() {
  # The host's init is no systemd, so there is no bus to register a scope or machine with:
  # the container stays in this script's own control group.
  systemd-nspawn --boot --register=no --keep-unit --private-network --console=read-only \
    --machine="$machine" --directory="$root" </dev/null >"$artefacts/service-$1.log" 2>&1 &
  nspawn_pid=$!
  leader=""
  local state=""
  # The container's init is known once it is systemd; it answers once its own socket is up.
  for _ in $(seq 1 360); do
    kill -0 "$nspawn_pid" 2>/dev/null || return 1
    [ -n "$leader" ] || leader=$(pgrep -P "$nspawn_pid" -x systemd || true)
    if [ -n "$leader" ]; then
      state=$(timeout 180 nsenter --target "$leader" --all systemctl is-system-running --wait 2>/dev/null) || true
      [ -n "$state" ] && break
    fi
    sleep 0.5
  done
  echo "the container's systemd is ${state:-not answering}"
  case $state in
    running) ;;
    degraded) in_container systemctl --failed --no-pager --no-legend ;;
    *) return 1 ;;
  esac
}
# Powers the container off from inside; $1 names its console log.
power_off() {
  in_container systemctl poweroff
  container_gone && wait "$nspawn_pid" || fail "the container did not power off cleanly (see $artefacts/service-$1.log)"
  nspawn_pid=""
}

# The server's answer to VersionCheck.php on port $1 of the container's loopback.
version_check() {
  local answer=""
  for _ in $(seq 1 100); do
    answer=$(in_container curl -s -X POST "http://127.0.0.1:$1/VersionCheck.php" || true)
    [ -n "$answer" ] && break
    sleep 0.1
  done
  head -n 2 <<<"$answer" | tr '\n' ' '
}
expect_answer() {
  local answer
  answer=$(version_check "$1")
  [ "$answer" = "succes 1.0.0 " ] || fail "VersionCheck.php on port $1 answered: $answer"
  echo "port $1 answers VersionCheck.php: $answer"
}
property() { in_container systemctl show --property="$1" --value prismara-server.service; }
expect_property() {
  local value
  value=$(property "$1")
  [ "$value" = "$2" ] || fail "$1 is '$value', not '$2'"
}
expect_clean_stop() {
  in_container systemctl stop prismara-server.service
  expect_property ActiveState inactive
  expect_property Result success
  # The server itself exited with 0 on SIGTERM rather than being killed.
  expect_property ExecMainCode 1
  expect_property ExecMainStatus 0
  echo "stopped cleanly: $(in_container journalctl _SYSTEMD_UNIT=prismara-server.service -n 1 -o cat --no-pager)"
}

step "booting the root in a container"
boot boot-1 || skip "systemd-nspawn could not boot a container here: $(tail -n 1 "$artefacts/service-boot-1.log")"

step "installing the server package while systemd runs"
in_container dpkg -i "/root/$(basename "$server_deb")" >"$artefacts/service-dpkg-install.log" 2>&1 ||
  fail "dpkg -i failed: $(cat "$artefacts/service-dpkg-install.log")"
[ "$(in_container systemctl is-enabled prismara-server.service)" = enabled ] || fail "the service was not enabled"
[ "$(in_container systemctl is-active prismara-server.service)" = active ] ||
  fail "installing did not start the service: $(in_container systemctl status --no-pager prismara-server.service)"
expect_answer 8642

step "rebooting"
power_off boot-1
boot boot-2 || fail "the root with the server installed does not boot (see $artefacts/service-boot-2.log)"
[ "$(in_container systemctl is-active prismara-server.service)" = active ] || fail "the service did not start at boot"
in_container systemctl status --no-pager prismara-server.service | tee "$artefacts/service-status.txt"
expect_answer 8642

step "systemd-analyze"
complaints=$(in_container systemd-analyze verify prismara-server.service 2>&1) || true
[ -z "$complaints" ] || fail "systemd-analyze verify: $complaints"
in_container systemd-analyze security --no-pager --threshold="$MAX_EXPOSURE" prismara-server.service \
  >"$artefacts/service-security.txt" 2>&1 ||
  fail "the exposure is worse than $MAX_EXPOSURE tenths: $(tail -n 1 "$artefacts/service-security.txt")"
tail -n 1 "$artefacts/service-security.txt"

step "stopping, then starting with options from /etc/default/prismara-server"
expect_clean_stop
in_container sed -i 's/^PRISMARA_SERVER_OPTIONS=.*/PRISMARA_SERVER_OPTIONS="--port 8700"/' /etc/default/prismara-server
in_container systemctl start prismara-server.service
expect_answer 8700

step "the service's confinement"
in_container systemctl show --property=User,DynamicUser,ProtectSystem,NoNewPrivileges,StateDirectory \
  prismara-server.service
expect_property ProtectSystem strict
expect_property NoNewPrivileges yes
expect_property StateDirectory prismara
pid=$(property MainPID)
user=$(in_container stat -c %U "/proc/$pid")
echo "the server (PID $pid in the container) runs as $user"
[ "$user" = "$(property User)" ] && [ "$user" != root ] || fail "the server runs as $user"
in_container grep -qx 'NoNewPrivs:	1' "/proc/$pid/status" || fail "the server may gain privileges"
in_container grep -qx 'CapEff:	0000000000000000' "/proc/$pid/status" || fail "the server has capabilities"
# Of the system's folders the server may write its state folder alone (its /tmp and /var/tmp
# are its own); root tries in its mount namespace, since a read-only mount stops root too.
writable=$(in_container nsenter --target "$pid" --mount sh -c '
  for folder in / /etc /usr /var /var/lib /var/cache /var/log /run /run/lock /var/lib/prismara; do
    touch "$folder/.write-test" 2>/dev/null && rm "$folder/.write-test" && echo "$folder"
  done' | tr '\n' ' ')
echo "writable for the server: $writable"
[ "$writable" = "/var/lib/prismara " ] || fail "the server can write to $writable"
in_container ls -la /var/lib/prismara
[ "$(in_container stat -c %U /var/lib/prismara/prismara.sqlite3)" = "$user" ] ||
  fail "the database in /var/lib/prismara is not the service user's"
expect_clean_stop

step "removing and purging the package while the service runs"
in_container systemctl start prismara-server.service
in_container dpkg --remove prismara-server >/dev/null
[ "$(in_container systemctl is-active prismara-server.service)" = inactive ] || fail "removing left the service running"
! in_container sh -c 'cat /proc/[0-9]*/comm' | grep -qx prismara-server || fail "removing left a server process"
in_container dpkg --purge prismara-server >/dev/null
! in_container test -e /var/lib/prismara || fail "purging left /var/lib/prismara"
in_container journalctl -u prismara-server.service --no-pager >"$artefacts/service-journal.txt"

step "powering off"
power_off boot-2

echo "Service checked under systemd: $(basename "$server_deb")"
