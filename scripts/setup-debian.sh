#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again; runs apt-get update once per call.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config clang-format clang
  # GUI
  qt6-base-dev fonts-liberation2 libx11-dev
  # database: client, embedded engine, tools, server, headers
  libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server firebird-dev
  # compression, hashing, debug info
  zlib1g-dev libminizip-dev libmd-dev libdw-dev libelf-dev
  # web (bound at run time)
  libcurl4
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  binutils elfutils llvm iproute2 xvfb xdotool imagemagick x11-utils
  python3 python3-aiosmtpd dnsmasq python3-pyftpdlib
)

export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
# The server's SYSDBA password is set at install time; the tests and the program use it.
echo "firebird3.0-server shared/firebird/sysdba_password/first_install password plumbfern" |
  $sudo debconf-set-selections
$sudo apt-get update -o DPkg::Lock::Timeout=600
$sudo apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${packages[@]}"
