#!/usr/bin/env bash
# quor --headless as systemd runs it (Type=notify), on gpssim, told through
# a notify socket the test binds itself (NOTIFY_SOCKET), with writable and
# executable memory denied as the unit does (MemoryDenyWriteExecute): READY=1
# once it serves, with the synchronisation state in STATUS=, and the state
# again once synchronised; its lines on standard error carry the journal's
# priority prefixes; `quor --wait-sync` fails on time with none running and
# returns once it is synchronised; SIGHUP reads the settings and the key
# file again (RELOADING=1, then READY=1) and the run goes on; SIGTERM ends
# it with STOPPING=1 and status 0.
set -u
QUOR=$(realpath "$1")
BUILD=$(realpath "$2")
GPSSIM=$BUILD/tools/gpssim/gpssim
MDWE=$BUILD/tests/deny_write_execute
. "$(dirname "$0")/lib.bash"

quor_own_netns python3 -- "$@"
quor_sandbox
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
printf '[General]\nIsLogOut=1\n' >"$XDG_CONFIG_HOME/Quor.conf"
quor() { capsh --drop=cap_sys_time -- -c "exec '$QUOR' $*"; }

# With none running, --wait-sync gives up when told.
out=$(quor --wait-sync --timeout 1.5 2>&1)
rc=$?
echo "$out"
[ "$rc" -eq 1 ] || fail "--wait-sync with none running: status $rc, not 1"
echo "$out" | grep -qF "not synchronised within 1.5 seconds: no Quor answers" || fail "--wait-sync: no reason"
quor --wait-sync --within x 2>/dev/null; [ $? -eq 2 ] || fail "--within x was taken"
quor --status --timeout 3 2>/dev/null; [ $? -eq 2 ] || fail "--timeout without --wait-sync was taken"
quor --wait-sync --sources 2>/dev/null; [ $? -eq 2 ] || fail "--sources without --status was taken"

# The service manager's end of the notify socket: each message on a line,
# its fields joined by "|".
NOTIFY=$SANDBOX/notify
python3 - "$NOTIFY" >"$SANDBOX/notify.log" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
while True:
    data = s.recv(4096).decode("utf-8", "replace")
    print(data.replace("\n", "|"), flush=True)
PY
PIDS+=($!)
for _ in $(seq 50); do [ -S "$NOTIFY" ] && break; sleep 0.1; done
[ -S "$NOTIFY" ] || fail "no notify socket"
notified() { grep -qE -- "$1" "$SANDBOX/notify.log"; }
wait_notified() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do notified "$1" && return 0; sleep 0.1; done
  cat "$SANDBOX/notify.log" "$QDIR/quor.out"
  fail "never notified: $1"
}

quor_gpssim "$SANDBOX/gps0"
export QUOR_COM1=$SANDBOX/gps0
QUOR_PREFIX=(env "NOTIFY_SOCKET=$NOTIFY")
"$MDWE" true; mdwe=$?
if [ "$mdwe" -eq 0 ]; then
  QUOR_PREFIX+=("$MDWE")
elif [ "$mdwe" -eq 77 ]; then
  echo "(this kernel cannot deny writable and executable memory: run without)"
else
  fail "deny_write_execute: status $mdwe"
fi
quor_start --headless
wait_notified '^READY=1\|STATUS=' 15
quor_log | grep -q "UDPポート123を開けません" && fail "port 123 not bound in the test's own namespace"
wait_notified '^STATUS=Synchronised to GPS receiver, stratum 1, offset [-+][0-9.]+ s$' 40

out=$(quor --wait-sync --timeout 30)
rc=$?
echo "$out"
[ "$rc" -eq 0 ] || fail "--wait-sync on a synchronised Quor: status $rc"
echo "$out" | tail -1 | grep -qE '^try: [0-9]+, refid: GPS, synchronised: yes' || fail "--wait-sync: no last try"

# Standard error as the journal reads it.
grep -qE '^<5>[0-9:]{8}  Quor運用開始$' "$QDIR/quor.out" || fail "no notice prefix on the start line"
grep -qE '^<4>[0-9:]{8}  1PPS信号は使えません' "$QDIR/quor.out" || fail "no warning prefix"
grep -qvE '^<[3-7]>' "$QDIR/quor.out" && { grep -vE '^<[3-7]>' "$QDIR/quor.out"; fail "a line without a priority"; }

# SIGHUP: the settings and the key file read again, the run goes on.
printf '1 SHA1 HEX:00112233445566778899aabbccddeeff00112233\n' >"$SANDBOX/ntp.keys"
chmod 600 "$SANDBOX/ntp.keys"
printf '[General]\nIsLogOut=1\nKeyFile=%s\n' "$SANDBOX/ntp.keys" >"$XDG_CONFIG_HOME/Quor.conf"
kill -HUP "$QUOR_PID"
quor_wait_log "設定を読み直しました" 10 || fail "SIGHUP did not read the settings"
quor_wait_log "から鍵を 1 個読みました" 10 || fail "SIGHUP did not read the key file"
wait_notified '^RELOADING=1\|MONOTONIC_USEC=[0-9]+$' 5
for _ in $(seq 50); do [ "$(grep -c '^READY=1' "$SANDBOX/notify.log")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c '^READY=1' "$SANDBOX/notify.log")" -ge 2 ] || fail "no READY=1 after the reload"
sleep 1
kill -0 "$QUOR_PID" 2>/dev/null || fail "SIGHUP ended Quor"
quor --status | grep -qE '^Keys +: 1$' || fail "the key is not held after SIGHUP"
quor_log | grep -qF "接続終了" && fail "the connection was made again though it did not change"

kill -TERM "$QUOR_PID"
wait "$QUOR_PID"
rc=$?
[ "$rc" -eq 0 ] || fail "SIGTERM: status $rc"
notified '^STOPPING=1$' || fail "no STOPPING=1"
cat "$SANDBOX/notify.log"
echo "systemd service: ok"
