#!/usr/bin/env bash
# The installed systemd unit passes `systemd-analyze verify` without a word
# (its ExecStart must exist, so it is checked where an install put it),
# declares what the service does (notify, reload, time-sync.target, the
# state directory, the hardening) and scores 2.5 or lower in `systemd-analyze
# security` (offline: nothing is started). Its Documentation= is checked
# too: `man` finds the page the same install put in place, given the
# prefix's manual directory.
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
  "CapabilityBoundingSet=CAP_SYS_TIME CAP_NET_BIND_SERVICE" "ProtectSystem=strict" "DevicePolicy=closed" \
  "Type=notify" 'ExecReload=/bin/kill -HUP $MAINPID' "Before=time-sync.target" "Wants=time-sync.target" \
  "StateDirectory=quor" "MemoryDenyWriteExecute=yes" "ProtectProc=invisible" "ProcSubset=pid"; do
  grep -qxF "$line" "$unit" || fail "unit lacks $line"
done
if systemd-analyze security --help 2>/dev/null | grep -q -- --offline; then
  out=$(cd "$(dirname "$unit")" && systemd-analyze security --offline=true --no-pager ./quor.service 2>&1)
  score=$(echo "$out" | sed -n 's/.*Overall exposure level for quor.service: \([0-9.]*\).*/\1/p')
  echo "systemd-analyze security: ${score:-none}"
  [ -n "$score" ] || { echo "$out"; fail "no exposure level"; }
  awk -v s="$score" 'BEGIN { exit !(s <= 2.5) }' || { echo "$out"; fail "exposure $score above 2.5"; }
fi
echo "unit verify: ok"
