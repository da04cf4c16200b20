#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Prismara.
# Idempotent: packages already present are skipped, so a second run does nothing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config clang libclang-rt-14-dev clang-format ccache
  # client: JUCE and what its modules need on Linux
  juce-modules-source libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
  libpng-dev libturbojpeg0-dev libjpeg62-turbo-dev libwebp-dev libgif-dev
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  # server
  libboost-dev libsqlite3-dev libpqxx-dev libpq-dev libsodium-dev libicu-dev
  # tests and benchmarks (cpp-httplib: their HTTP client, and the client tests' server)
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth postgresql wrk nginx-light
  # the deployment check's own TLS certificate
  openssl
  # the gallery's checks: HTML and SVG validators, and a browser that draws them
  tidy python3-html5lib libxml2-utils chromium
  # Prometheus's own text parser, which reads the server's metrics in the tests
  python3-prometheus-client
  # artwork generation and looking at the running game
  imagemagick fonts-dejavu-core fonts-urw-base35 xdotool x11-apps curl python3
  # Debian packages: building, checking, and trying them in a fresh root with a menu
  dpkg-dev fakeroot lintian desktop-file-utils mmdebstrap rofi
  # booting such a root under its own systemd, to try the server as a service
  systemd-container
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
