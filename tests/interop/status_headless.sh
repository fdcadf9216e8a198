#!/usr/bin/env bash
# quor --status against a headless Quor on gpssim (a pseudo-terminal as
# COM1), in a network namespace of the test's own: with none running it
# exits 1 and says so; with one running it prints the mode, the source,
# stratum 1 once the time is checked, the requests served (sntp asks
# twice), the device, fix, port 123 and the missing right to set the clock;
# --json gives the same facts as one JSON object, --sources the
# measurements. A second Quor on a receiver without a fix tells that port
# 123 is not served and why it is not synchronised. Another user's Quor is
# not reached: the socket is its owner's alone.
set -u
QUOR=$(realpath "$1")
GPSSIM=$2/tools/gpssim/gpssim
. "$(dirname "$0")/lib.bash"

quor_own_netns sntp -- "$@"
quor_sandbox
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
printf '[General]\nIsLogOut=1\n' >"$XDG_CONFIG_HOME/Quor.conf"

status() { capsh --drop=cap_sys_time -- -c "exec '$QUOR' --status $*"; }

out=$(status 2>&1)
rc=$?
echo "$out"
[ "$rc" -eq 1 ] || fail "with no Quor running: status $rc, not 1"
echo "$out" | grep -qF "no Quor is running" || fail "with no Quor running: no clear message"

quor_gpssim "$SANDBOX/gps0"
export QUOR_COM1=$SANDBOX/gps0
quor_start --headless
quor_wait_log "接続開始" 15 || fail "no data from the receiver"
quor_log | grep -q "UDPポート123を開けません" && { echo "skipped: Quor could not bind port 123 here"; exit 0; }
quor_sntp_until_s1 30 >/dev/null || fail "sntp never read stratum 1"
timeout 15 sntp -t 3 127.0.0.1 >/dev/null 2>&1

out=$(status)
rc=$?
echo "$out"
[ "$rc" -eq 0 ] || fail "--status: status $rc"
echo "$out" | grep -qE '^Mode +: receiver$' || fail "no receiver mode"
echo "$out" | grep -qE '^Source +: GPS receiver' || fail "no receiver source"
echo "$out" | grep -qE '^Stratum +: 1$' || fail "not stratum 1"
echo "$out" | grep -qE '^Leap status +: Normal$' || fail "no leap status"
echo "$out" | grep -qE '^Last offset +: [-+][0-9.]+ seconds$' || fail "no last offset"
echo "$out" | grep -qE '^Requests served +: ([2-9]|[1-9][0-9]+)$' || fail "the requests served are not counted"
echo "$out" | grep -qE '^Clients last hour +: 1$' || fail "not one client in the last hour"

json=$(status --json)
echo "$json"
python3 -c '
import json, sys
j = json.loads(sys.argv[1])
assert j["mode"] == "receiver" and j["stratum"] == 1, j
assert j["requests_served"] >= 2 and j["clients_last_hour"] == 1, j
' "$json" || fail "--json is not the same facts"

echo "$out" | grep -qE '^Version +: [0-9]' || fail "no version"
echo "$out" | grep -qE "^Device +: $SANDBOX/gps0, 4800 bps$" || fail "no device and speed"
echo "$out" | grep -qE '^Fix +: time fix$' || fail "no fix"
echo "$out" | grep -qE '^Satellites +: [0-9]+$' || fail "no satellites"
echo "$out" | grep -qE '^Port 123 +: served$' || fail "port 123 not told as served"
echo "$out" | grep -qE '^Clock setting +: no \(no right to set the clock: CAP_SYS_TIME\)$' || fail "the missing right is not told"
echo "$out" | grep -qE '^RMS offset +: [0-9.]+ seconds$' || fail "no RMS offset"
echo "$out" | grep -qE '^Reference time +: [0-9-]+ [0-9:]+ UTC$' || fail "no reference time"
echo "$out" | grep -q '^Not synchronised' && fail "a reason while synchronised"
sources=$(status --sources)
echo "$sources"
echo "$sources" | grep -qE '^sentences +[0-9]+ +[0-9]+ +[0-9]+s ' || fail "--sources has no row of the sentences"
status --sources --json | python3 -c 'import json, sys; assert json.load(sys.stdin)["sources"][0]["kind"] == "sentences"' ||
  fail "--sources --json"

# A second Quor (directories of its own) on a receiver without a fix: port 123 is
# the first one's, and why it is not synchronised is told.
quor_instance second
printf '[General]\nIsLogOut=1\n' >"$XDG_CONFIG_HOME/Quor.conf"
"$GPSSIM" --receiver jupiter-nmea --no-fix --link "$SANDBOX/gps1" >"$SANDBOX/gps1.out" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [ -e "$SANDBOX/gps1" ] && break; sleep 0.1; done
export QUOR_COM1=$SANDBOX/gps1
quor_start --headless
quor_wait_log "UDPポート123を開けません" 15 || fail "the second Quor bound port 123"
for _ in $(seq 100); do status | grep -qE '^Not synchronised +: no fix \(' && break; sleep 0.1; done
out=$(status)
echo "$out"
echo "$out" | grep -qE '^Port 123 +: not served \(in use by another program\)$' || fail "the unserved port is not told"
echo "$out" | grep -qE '^Synchronised +: No$' || fail "synchronised without a fix"
echo "$out" | grep -qE '^Not synchronised +: no fix \(the receiver has no position\)$' || fail "no reason for not being synchronised"
status --json | python3 -c '
import json, sys
j = json.load(sys.stdin)
assert j["port_123_served"] is False and j["port_123_why_not"] == "in use by another program", j
assert j["synchronised"] is False and j["not_synchronised_code"] == "no_fix", j
' || fail "--json lacks the unserved port or the reason"

# Another user cannot ask (only root can, being root).
if id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  sock=$XDG_RUNTIME_DIR/quor-status
  [ "$(stat -c %a "$sock")" = 700 ] || [ "$(stat -c %a "$sock")" = 600 ] || fail "the socket is open to others: $(stat -c %a "$sock")"
  chmod 755 "$XDG_RUNTIME_DIR"
  setpriv --reuid nobody --regid nogroup --clear-groups env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    "$QUOR" --status >/dev/null 2>&1 && fail "another user got an answer"
  chmod 700 "$XDG_RUNTIME_DIR"
fi
echo "status of a headless Quor: ok"
