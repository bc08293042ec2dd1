#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run, and
# any further ones named as arguments (scripts/tidy.sh asks for clang-tidy).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-serialport-dev libusb-1.0-0-dev
  xvfb xauth x11-utils fonts-wqy-microhei libxcb1-dev libxcb-ewmh-dev
  python3 python3-numpy iproute2
  clang-format-14
  # pdftotext: korvanwave's tests read the text of its PDFs back.
  poppler-utils
  # korvansim's lossy cable works in the frequency domain (BSD-licensed FFT);
  # ngspice is the independent reference its tests compare against.
  libkissfft-dev ngspice
  # The CH341 emulated below Debian's own libusb (tests and development only).
  umockdev libumockdev-dev
  # The mutation probes build incrementally through the compiler cache.
  ccache
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
