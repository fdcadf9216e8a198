#!/usr/bin/env bash
# Installs, best effort, what only the tests need beyond scripts/install-deps.sh:
# the emulator of the real-clock test (tests/vm), qemu-system-x86, without
# its recommends (a desktop's worth of media libraries), the same way
# (apt-get install --no-remove, no service started). Where it cannot be had
# (no rights, offline, an install that would take a package away) it says
# so and ends well: the test that needs it is then skipped. Run by
# scripts/test.sh and CI; never by run.sh or build.sh.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/apt-install.sh"
packages=(qemu-system-x86)
mapfile -t missing < <(apt_missing "${packages[@]}")
[ ${#missing[@]} -gt 0 ] || exit 0
if [ -n "$sudo_cmd" ] && ! sudo -n true 2>/dev/null; then
  echo "not installing ${missing[*]} (the tests' emulator): no rights to install (sudo asks for a password); the vm test will be skipped"
  exit 0
fi
echo "installing: ${missing[*]}"
$sudo_cmd apt-get update -q || echo "apt-get update failed; trying with the lists there are"
if ! apt_install --no-install-recommends "${missing[@]}"; then
  echo "could not install ${missing[*]} (the tests' emulator); the vm test will be skipped"
fi
exit 0
