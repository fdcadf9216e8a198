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
. "$here/scripts/apt-install.sh"
mapfile -t missing < <(apt_missing "${packages[@]}")

updated=""
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo_cmd apt-get update -q
  updated=1
  apt_install "${missing[@]}"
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
  mapfile -t missing < <(apt_missing "${gpsd_libs[@]}")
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
