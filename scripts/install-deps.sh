#!/usr/bin/env bash
# Installs, with apt, whatever of Quor's build and test needs is missing;
# packages named as arguments (a script's own needs) are installed likewise.
# Nothing here touches the machine's own time service: chrony, a test peer
# only, is never installed as a package (its package would remove
# systemd-timesyncd); its chronyd is unpacked into .tools/ of this checkout,
# where the tests find it (scripts/test-tools-path.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
packages=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev
          libgl-dev libssl-dev libgtest-dev libgmock-dev fonts-ipafont-gothic libcap2-bin
          iproute2 util-linux tzdata sntp systemd ccache dpkg-dev lintian fakeroot libsystemd-dev
          # the manual pages' checks (mandoc -Tlint; man for systemd-analyze verify)
          mandoc man-db
          # what chronyd links against
          libedit2 libgnutls30 libnettle8 libseccomp2 libcap2
          "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

# Installs packages without taking any away and without starting a service.
apt_install() {
  # A policy file keeps the package scripts from starting any service during
  # the install (systemd is here only for `systemd-analyze verify`). It goes
  # however this script ends (a failed install, Ctrl+C): one left behind
  # would keep every later install from starting its service.
  local policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    trap "$sudo_cmd rm -f $policy" EXIT
    printf '#!/bin/sh\nexit 101\n' | $sudo_cmd tee "$policy" >/dev/null
    $sudo_cmd chmod +x "$policy"
  fi
  # --no-remove: an install that would take any package away stops instead.
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-remove "$@"
}

updated=""
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo_cmd apt-get update -q
  updated=1
  apt_install "${missing[@]}"
fi

# The virtual machine of the real-clock test (tests/vm): the emulator and a
# static busybox for its initramfs, without their recommends (a desktop's
# worth of media libraries). Its kernel is never installed: the test unpacks
# Debian's kernel package into the build folder.
vm_packages=(qemu-system-x86 busybox-static)
missing=()
for p in "${vm_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  [ -n "$updated" ] || $sudo_cmd apt-get update -q
  updated=1
  apt_install --no-install-recommends "${missing[@]}"
fi

# chronyd, unpacked from Debian's package without installing it.
tools="$here/.tools"
if [ ! -x "$tools/bin/chronyd" ]; then
  [ -n "$updated" ] || $sudo_cmd apt-get update -q
  rm -rf "$tools/chrony" && mkdir -p "$tools/chrony" "$tools/bin"
  (cd "$tools/chrony" && apt-get download -q chrony >/dev/null && dpkg-deb -x chrony_*.deb root)
  ln -sf ../chrony/root/usr/sbin/chronyd "$tools/bin/chronyd"
  ln -sf ../chrony/root/usr/bin/chronyc "$tools/bin/chronyc"
  "$tools/bin/chronyd" -v
fi

# gpsd, the benchmarks' reference reader of the receiver, unpacked the same
# way: its package would bring its own service, which must never run here.
# Only the shared libraries it links against are installed.
gpsd_libs=(libusb-1.0-0 libbluetooth3 libdbus-1-3)
if [ ! -x "$tools/bin/gpsd" ]; then
  missing=()
  for p in "${gpsd_libs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ -n "$updated" ] || $sudo_cmd apt-get update -q
  updated=1
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    apt_install "${missing[@]}"
  fi
  rm -rf "$tools/gpsd" && mkdir -p "$tools/gpsd" "$tools/bin"
  (cd "$tools/gpsd" && apt-get download -q gpsd >/dev/null && dpkg-deb -x gpsd_*.deb root)
  ln -sf ../gpsd/root/usr/sbin/gpsd "$tools/bin/gpsd"
  "$tools/bin/gpsd" -V
fi
