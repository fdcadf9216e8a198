#!/usr/bin/env bash
# One row of the capture table, run in a network namespace of its own
# (unshare --net): gpssim replays a capture (or plays a model) on a
# pseudo-terminal, `quor --headless` reads it as COM1 without the right to
# set the clock, and the row tells what Quor made of it. Arguments:
#   QUOR GPSSIM SHIM DIR NAME ROW SOURCE BAUD FIX [GPSSIM OPTION...]
# ROW "new": Quor.conf holds only Port=0 and Receiver=4 (other receiver);
# ROW "usb": the same, without a speed, and the capture written at 115200 Bd
# whatever its own: a receiver on USB (CDC-ACM) delivers its bytes at its
# own pace, faster than the default speed that Quor keeps;
# ROW "jupiter": only Port=0 (the Jupiter default), and SHIM is preloaded so
# that the kernel clock reads as synchronised. SOURCE is a capture file, or
# "model:KIND" for gpssim's own model. FIX is "yes" when the source reports
# a fix. Writes DIR/NAME.ROW.result, one line:
#   name|row|reached|offset ms|step attempted|strata seen|verdict
# and keeps the files of the run in DIR/NAME.ROW/.
set -u
QUOR=$1 GPSSIM=$2 SHIM=$3 DIR=$4 NAME=$5 ROW=$6 SOURCE=$7 BAUD=$8 FIX=$9
shift 9
# Seconds to wait for "受信中" (the table sets it per capture), and to watch
# after it.
REACH_LIMIT=${QUOR_TABLE_REACH:-20}
WATCH=${QUOR_TABLE_WATCH:-10}
# The Jupiter default reads a modern receiver with another second correction
# and delay: Quor learns both from the clock the (shimmed) kernel calls
# synchronised, which takes some seconds more.
[ "$ROW" = jupiter ] && WATCH=${QUOR_TABLE_WATCH_LEARN:-25}

ip link set lo up
S=$DIR/$NAME.$ROW
mkdir -p "$S/config" "$S/run" "$S/cwd"
chmod 700 "$S/run"
export XDG_CONFIG_HOME=$S/config XDG_RUNTIME_DIR=$S/run
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
# A pseudo-terminal carries bytes at any speed, so Quor's speed hunting
# would stop at the first speed it tries, and the line time of a read's
# bytes would be taken at that speed. On a real line the hunt finds the
# receiver's speed; here that speed is set as the hunt would have found it.
case $BAUD in
  9600) speed='boudRate=6\n' ;; 19200) speed='boudRate=8\n' ;; 38400) speed='boudRate=9\n' ;;
  57600) speed='boudRate=13\n' ;; 115200) speed='boudRate=14\n' ;; *) speed='' ;;
esac
if [ "$ROW" = usb ]; then
  speed=''
  BAUD=115200
fi
case $ROW in
  new) printf "[General]\nPort=0\nReceiver=4\n$speed" ;;
  usb) printf "[General]\nPort=0\nReceiver=4\n" ;;
  jupiter) printf "[General]\nPort=0\n$speed" ;;
esac >"$XDG_CONFIG_HOME/Quor.conf"

pids=()
# Quor first, and gpssim once it has gone, so that it never sees its
# receiver go away.
stop() {
  local p i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
}
trap stop EXIT
result() { echo "$NAME|$ROW|$*" >"$DIR/$NAME.$ROW.result"; }

if [[ $SOURCE == model:* ]]; then
  "$GPSSIM" --receiver "${SOURCE#model:}" --baud "$BAUD" --link "$S/gps0" "$@" >"$S/gpssim.out" 2>&1 &
else
  "$GPSSIM" --replay "$SOURCE" --loop --baud "$BAUD" --link "$S/gps0" "$@" >"$S/gpssim.out" 2>&1 &
fi
pids+=($!)
for ((i = 0; i < 50; i++)); do [ -e "$S/gps0" ] && break; sleep 0.1; done
[ -e "$S/gps0" ] || { result "-|-|-|-|FAIL: gpssim made no terminal"; exit 0; }
export QUOR_COM1=$S/gps0

preload=()
[ "$ROW" = jupiter ] && preload=(env "LD_PRELOAD=$SHIM")
(cd "$S/cwd" && exec "${preload[@]}" capsh --drop=cap_sys_time -- -c "exec '$QUOR' --headless") \
  >"$S/stdout" 2>"$S/stderr" &
qpid=$!
pids+=("$qpid")

reached=no
for ((i = 0; i < REACH_LIMIT * 10; i++)); do
  grep -qsF "受信中" "$S/stderr" && { reached=yes; break; }
  kill -0 "$qpid" 2>/dev/null || break
  sleep 0.1
done
if grep -q "UDPポート123を開けません" "$S/stderr"; then
  result "$reached|-|-|-|FAIL: port 123 could not be bound"
  exit 0
fi
if [ ${#preload[@]} -gt 0 ] && ! grep -qF "$SHIM" "/proc/$qpid/maps" 2>/dev/null; then
  result "$reached|-|-|-|FAIL: the kernel clock shim is not loaded"
  exit 0
fi

# Watch: sntp asks every 5 s; the strata of the answers, in order ("-": no
# answer). sntp drops an answer of stratum 0 (unsynchronised) and says so.
strata=()
for ((t = 0; t < WATCH; t += 5)); do
  sleep $((WATCH - t < 5 ? WATCH - t : 5))
  s=$(timeout 10 sntp -t 2 127.0.0.1 2>&1 | grep -oE ' s[0-9]+ |stratum [0-9]+' | grep -oE '[0-9]+' | head -1)
  strata+=("${s:--}")
done
json=$(capsh --drop=cap_sys_time -- -c "exec '$QUOR' --status --json" 2>/dev/null)
offset=$(python3 -c '
import json, sys
try:
    j = json.loads(sys.argv[1])
    print("%.1f" % (j["last_offset"] * 1000) if j.get("last_check") and j.get("last_offset") is not None else "-")
except Exception:
    print("-")' "$json")
if grep -qF -e "時刻校正" -e "PCの時計を" "$S/stderr"; then step=yes; else step=no; fi
seen=$(IFS=/; echo "${strata[*]}")

# A source with a fix: reached, measured within 30 ms, no step, stratum 1
# served. Without a fix: no step and never stratum 1.
why=()
if [ "$FIX" = yes ]; then
  [ "$reached" = yes ] || why+=("never 受信中")
  if [ "$offset" = - ]; then
    why+=("no check of the PC clock")
  else
    python3 -c 'import sys; sys.exit(abs(float(sys.argv[1])) > 30)' "$offset" || why+=("offset over 30 ms")
  fi
  [[ "/$seen/" == */1/* ]] || why+=("never stratum 1")
else
  [[ "/$seen/" != */1/* ]] || why+=("stratum 1 without a fix")
fi
[ "$step" = no ] || why+=("a step was attempted")
if [ ${#why[@]} -eq 0 ]; then
  verdict=ok
else
  verdict="FAIL: $(IFS=,; echo "${why[*]}" | sed 's/,/, /g')"
fi
result "$reached|$offset|$step|$seen|$verdict"
