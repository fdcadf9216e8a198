#!/usr/bin/env bash
# Running the set-up (scripts/install-deps.sh, which run.sh, build.sh,
# test.sh and window-shots.sh run first) on a machine that has what it needs
# changes nothing of the machine: no package installed, removed or changed,
# no time service (systemd-timesyncd, chrony, ntp, ntpsec, openntpd) enabled,
# disabled, started or stopped. scripts/time-service-state.sh tells the state;
# CI also compares it from before its first set-up to after the whole run.
# None of the run/build/test scripts (nor the tests' own set-up,
# install-test-deps.sh, and the apt helper both use) names a service manager
# or a removal.
set -u
SOURCE=$(realpath "$3")
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dpkg-query >/dev/null || { echo "skipped: not a Debian system"; exit 0; }
tmp=$(mktemp -d /tmp/quor-setup.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

for script in run build test window-shots install-deps install-test-deps apt-install test-sanitizers; do
  f=$SOURCE/scripts/$script.sh
  [ -f "$f" ] || fail "$f is missing"
  # Comments and --no-remove aside, no service manager and no package removal.
  bad=$(grep -v '^\s*#' "$f" | sed 's/--no-remove//g' |
        grep -Ew 'systemctl|service|update-rc\.d|invoke-rc\.d|remove|purge|autoremove|dpkg +(-r|-P)')
  [ -z "$bad" ] || fail "$script.sh: $bad"
  if grep -q 'apt-get install' "$f" && grep 'apt-get install' "$f" | grep -vq -- '--no-remove'; then
    fail "$script.sh installs without --no-remove"
  fi
done

bash "$SOURCE/scripts/time-service-state.sh" >"$tmp/before" || fail "cannot read the machine's state"
grep -q '^service systemd-timesyncd ' "$tmp/before" || fail "no state of the time services"
bash "$SOURCE/scripts/install-deps.sh" >"$tmp/setup.out" 2>&1 || { cat "$tmp/setup.out"; fail "install-deps.sh failed"; }
bash "$SOURCE/scripts/time-service-state.sh" --same "$tmp/before" || { cat "$tmp/setup.out"; fail "install-deps.sh changed the machine"; }
grep -v '^package ' "$tmp/before"
echo "setup keeps time services: ok"
