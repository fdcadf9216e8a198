#!/usr/bin/env bash
# What Quor's set-up must leave as it found it: every package's state
# (dpkg-query), each time service's unit state (enabled, and where systemd
# runs, active), and whether a policy-rc.d is in place.
#   time-service-state.sh             prints the state
#   time-service-state.sh --same FILE   fails on any difference from FILE
#   time-service-state.sh --kept FILE   fails when a package installed in FILE
#                                       is no longer installed, or a service's
#                                       or policy-rc.d's state differs (new
#                                       packages and new versions are allowed)
set -u
services=(systemd-timesyncd chrony ntp ntpsec openntpd)

state() {
  dpkg-query -W -f='package ${binary:Package} ${db:Status-Abbrev} ${Version}\n' | tr -s ' ' | sort
  for s in "${services[@]}"; do
    # is-enabled reads the unit files, so it answers without systemd running.
    enabled=$(systemctl is-enabled "$s.service" 2>/dev/null)
    active="-"
    [ -d /run/systemd/system ] && active=$(systemctl is-active "$s.service" 2>/dev/null)
    echo "service $s enabled=${enabled:-no-unit} active=${active:-unknown}"
  done
  if [ -e /usr/sbin/policy-rc.d ]; then echo "policy-rc.d present"; else echo "policy-rc.d absent"; fi
}

case "${1:-}" in
  "") state ;;
  --same)
    diff "$2" <(state) >&2 || { echo "the machine's packages or time services changed" >&2; exit 1; } ;;
  --kept)
    now=$(state)
    # Installed packages ("ii") by name, then the services and policy-rc.d lines.
    lost=$(comm -23 <(awk '$1 == "package" && $3 == "ii" {print $2}' "$2" | sort) \
                    <(awk '$1 == "package" && $3 == "ii" {print $2}' <<<"$now" | sort))
    changed=$(diff <(grep -v '^package ' "$2") <(grep -v '^package ' <<<"$now"))
    [ -z "$lost" ] || echo "packages no longer installed: $lost" >&2
    [ -z "$changed" ] || echo "time services changed:"$'\n'"$changed" >&2
    [ -z "$lost$changed" ] || exit 1 ;;
  *) echo "usage: $0 [--same FILE | --kept FILE]" >&2; exit 2 ;;
esac
