#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs need.
# Safe to run again: when everything is present it does nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libqt6sql6 libqt6svg6 qtkeychain-qt6-dev
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libcurl4-openssl-dev libzip-dev zip unzip libxlsxwriter-dev libfreexl-dev libxml2-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev python3 python3-pyftpdlib xauth xvfb openssl
  poppler-utils libx11-dev libxtst-dev
  libsane-dev libsane1
  libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-base-drivers python3-uno
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo -E)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
# The server package's post-install step tries to start a service; nothing here needs it running.
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
