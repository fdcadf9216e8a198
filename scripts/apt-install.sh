# Sourced by the set-up scripts: how they install with apt. Sets sudo_cmd
# (sudo when not root) and defines
#   apt_missing PACKAGE...   prints those not installed, one a line
#   apt_install ARG...       installs with apt-get (ARG...), taking no
#                            package away and starting no service
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

apt_missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

apt_install() {
  # A policy file keeps the package scripts from starting any service during
  # the install (systemd is here only for `systemd-analyze verify`). It goes
  # however the script ends (a failed install, Ctrl+C): one left behind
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
