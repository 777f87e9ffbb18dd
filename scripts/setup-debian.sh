#!/usr/bin/env bash
# Installs the Debian packages that are missing: those building and running the program need,
# and with --tests also those of the tests, the fuzzing and the benchmarks (their peers and
# tools). Does nothing, not even apt-get update, when every package is there already.
#
# Usage: scripts/setup-debian.sh [--tests]
set -euo pipefail

# What building especificacoes and zlog and running the program need.
run_packages=(
  # build
  g++ cmake ninja-build pkg-config
  # GUI
  qt6-base-dev fonts-liberation2 libx11-dev
  # screenshot: the headers of libXfixes (the libraries are loaded at run time)
  libxfixes-dev
  # database: client, embedded engine, isql-fb for the demo database, headers
  libfbclient2 firebird3.0-server-core firebird3.0-utils firebird-dev
  # compression, hashing, debug info
  zlib1g-dev libdeflate-dev libminizip-dev libmd-dev libdw-dev libelf-dev
  # web (bound at run time); TLS of the mail client
  libcurl4 libssl-dev
)

# What the tests, the fuzzing and the benchmarks need on top: test frameworks, compilers and
# format checks, a Firebird server and the other peers they start on 127.0.0.1, a display.
test_packages=(
  clang-format clang
  firebird3.0-server
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  binutils elfutils llvm iproute2 xvfb xdotool imagemagick x11-utils zip
  # a window manager, for the dialogs' end-to-end run that minimises and restores a window,
  # and xrandr, which splits its screen into two monitors
  openbox x11-xserver-utils
  python3 python3-aiosmtpd dnsmasq python3-pyftpdlib
  # web peers: a proxy, a test certificate authority, the reference uploader of the benchmark
  tinyproxy-bin openssl curl
  # the desktop's mail commands that stand for the mail client
  xdg-utils
  # a tracer, under which the reporter reports its own failures
  strace
)

wanted=("${run_packages[@]}")
case "${1:-}" in
  --tests) wanted+=("${test_packages[@]}") ;;
  "") ;;
  *)
    echo "usage: $0 [--tests]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=
elif command -v sudo >/dev/null 2>&1; then
  sudo=sudo
else
  echo "$0: these Debian packages are missing: ${missing[*]}" >&2
  echo "$0: installing them needs root: run this script as root, or have root run" >&2
  echo "    apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]]; then
  # The server's SYSDBA password is set at install time; the tests and the program use it.
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password plumbfern" |
    $sudo debconf-set-selections
fi
$sudo apt-get update -o DPkg::Lock::Timeout=600
$sudo apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
