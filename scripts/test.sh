#!/usr/bin/env bash
# Builds Quor and runs every test. The suite never needs the right to set the
# clock, so it runs with CAP_SYS_TIME dropped: no test can touch the host clock.
# What only the tests need (the emulator of the vm test) is installed first,
# best effort: without it that test is skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUOR_BUILD_DIR:-$here/build}
"$here/scripts/build.sh"
"$here/scripts/install-test-deps.sh"
. "$here/scripts/test-tools-path.sh"
cd "$build"
if [ "$(id -u)" -eq 0 ] || capsh --print 2>/dev/null | grep -q cap_sys_time; then
  exec capsh --drop=cap_sys_time -- -c "QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2"
fi
QT_QPA_PLATFORM=offscreen exec ctest --output-on-failure -j 2
