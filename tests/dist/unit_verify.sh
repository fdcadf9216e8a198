#!/usr/bin/env bash
# The installed systemd unit passes `systemd-analyze verify` without a word
# (its ExecStart must exist, so it is checked where an install put it). Its
# Documentation= is checked too: `man` finds the page the same install put
# in place, given the prefix's manual directory.
set -u
BUILD=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v systemd-analyze >/dev/null || { echo "skipped: systemd-analyze is not installed"; exit 0; }
command -v man >/dev/null || fail "man is not installed (scripts/install-deps.sh installs man-db)"
tmp=$(mktemp -d /tmp/quor-unit.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$BUILD" --prefix "$tmp/usr" >/dev/null || fail "install"
unit=$tmp/usr/lib/systemd/system/quor.service
out=$(MANPATH=$tmp/usr/share/man systemd-analyze verify "$unit" 2>&1)
rc=$?
echo "$out"
[ "$rc" -eq 0 ] || fail "systemd-analyze verify: status $rc"
[ -z "$out" ] || fail "systemd-analyze verify had remarks"
for line in "User=quor" "AmbientCapabilities=CAP_SYS_TIME CAP_NET_BIND_SERVICE" \
  "CapabilityBoundingSet=CAP_SYS_TIME CAP_NET_BIND_SERVICE" "ProtectSystem=strict" "DevicePolicy=closed"; do
  grep -qx "$line" "$unit" || fail "unit lacks $line"
done
echo "unit verify: ok"
