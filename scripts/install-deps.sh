#!/usr/bin/env bash
# Installs the Debian packages the builds, the tests and the run command need, when any is
# missing, then checks that every command the scripts call is there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/require.sh"

packages=(
  # builds
  cmake ninja-build g++ lld clang libclang-rt-14-dev
  googletest libbenchmark-dev ccache
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  libasio-dev libstb-dev libboost-dev libfmt-dev libutfcpp-dev
  # the naming check (scripts/check-names.sh)
  clang-tidy-19 python3
  # benchmark anchors (the program does not link them)
  libsqlite3-dev liblua5.4-dev
  # Wine: the wine command and what it only recommends but the program uses
  wine wine64 fonts-wine fonts-liberation libodbc2 libcups2 libgnutls30
  libxcomposite1 libxcursor1 libxfixes3 libxi6 libxinerama1 libxrandr2 libxrender1 libxxf86vm1
  # screenshots and the run command without a display
  xvfb xauth x11-apps imagemagick
  # database projects: the server (a test cluster of its own), ODBC and its driver
  postgresql odbc-postgresql unixodbc unixodbc-dev
  # process listing in the program tests
  procps
  # printing: a CUPS server of the tests' own with a PDF printer, and the PDF's pictures
  cups printer-driver-cups-pdf poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    kavra_require sudo sudo
    sudo="sudo"
  fi
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

kavra_require_all
