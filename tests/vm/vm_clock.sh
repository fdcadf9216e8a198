#!/usr/bin/env bash
# Quor's real clock adapter on a real kernel: quor --headless of this build
# sets and steers the clock of a virtual machine (its clock is its own; see
# vm_lib.bash), measured from outside each few seconds. One guest, six
# cases in turn:
# - step: a guest clock 0.5 s ahead and 100 ppm fast (ADJ_TICK, which Quor
#   leaves as it is) is stepped to within 30 ms in 30 s;
# - late_burst: then, on the freshly stepped clock (the sentences alone
#   let it drift towards another step later on, which would hide what the
#   burst does), one burst held 150 ms before a 10-second mark (gpssim
#   stopped meanwhile) sets nothing: no step logged, the clock moves by less
#   than 30 ms;
# - steer: then, from the sentences alone, it is within 5 ms of the host
#   after QUOR_VM_STEER_SECONDS (300) in all, and quor --status shows a
#   frequency correction that takes the 100 ppm away;
# - time_jump: the clock stepped +0.6 s by another program just after a
#   10-second mark is noticed at once (told in the log, and no stratum 1
#   served from the wrong clock) and corrected as soon as the seconds after
#   it agree, without waiting for the next mark (8 s or more away): three
#   of them, so within 5 s of the jump (the third burst wholly after it
#   ends up to 4 s after it; the guest's clock is read each 0.5 s);
# - usb_sentences: the same receiver's sentences through the guest's USB
#   serial pair (read through cdc_acm, a port without a line speed), no
#   1PPS, and Quor's speed set to 1200, a speed the line does not have: a
#   fresh Quor on a guest clock on time (no frequency error) says that the
#   speed setting has no effect, never steps, and the guest clock's offset
#   over the last 60 s of QUOR_VM_USB_SECONDS (90) is printed (its median
#   within 10 ms: the sentences' own spread, as in steer);
# - usb_pps: the 1PPS on DSR of a USB serial pair in the guest (a gadget on
#   the dummy controller, read through cdc_acm), pulsed from the host's
#   second: a fresh Quor on a clock 0.3 s ahead (no frequency error) takes
#   the edges, steps at one, and keeps the guest within 2 ms (the median
#   over the last 60 s of QUOR_VM_PPS_SECONDS, 120; none beyond 5 ms: the
#   step lands on one edge's wake-up delay, a few ms here, which the loop
#   then takes away slowly).
# QUOR_VM_CASES picks cases (names, space-separated). Cases named in
# QUOR_VM_EXPECTED_FAILURES are run and reported, but their failure does not
# fail the test. QUOR_VM_KEEP=1 keeps the guest's files.
# Usage: vm_clock.sh QUOR BUILD SOURCE
set -u
QUOR=$(realpath "$1")
BUILD=$(realpath "$2")
SOURCE=$(realpath "$3")
. "$SOURCE/tests/vm/vm_lib.bash"

# Cases that fail on today's core, each taken out of this list once it
# passes: steer (the 100 ppm is found from the sentences within minutes,
# but the clock is then held some ms off the host's, beyond the 5 ms).
EXPECTED_FAILURES=${QUOR_VM_EXPECTED_FAILURES-steer}
CASES=${QUOR_VM_CASES:-step late_burst steer time_jump usb_sentences usb_pps}
STEER_SECONDS=${QUOR_VM_STEER_SECONDS:-300}
PPS_SECONDS=${QUOR_VM_PPS_SECONDS:-120}
USB_SECONDS=${QUOR_VM_USB_SECONDS:-90}
VM_KEEP=${QUOR_VM_KEEP:-}

vm_enter -- "$@"
started=$(vm_now)
vm_gpssim || exit 1
vm_boot || exit 1
echo "guest up after $(awk -v s="$started" -v n="$(vm_now)" 'BEGIN { printf "%.0f", n - s }') s"

# A case function returns 1 with the reason in $why.
why=""

# Samples every $2 seconds for $3 seconds from host time $1 into file $4
# (columns: seconds since $1, guest clock offset, served offset, stratum).
sample_for() {
  local from=$1 every=$2 seconds=$3 file=$4 next
  next=$(vm_now)
  while awk -v n="$(vm_now)" -v s="$from" -v l="$seconds" 'BEGIN { exit !(n - s < l) }'; do
    vm_sample "$from" >>"$file"
    next=$(awk -v t="$next" -v e="$every" 'BEGIN { printf "%.3f", t + e }')
    vm_sleep_until "$next"
  done
}

# The next host second that is a multiple of 10 and at least $1 s away.
next_ten_mark() {
  awk -v n="$(vm_now)" -v a="$1" 'BEGIN { t = int((n + a) / 10 + 1) * 10; print t }'
}

# A field of quor --status --json in the guest.
status_field() {
  vm_quor_status --json | python3 -c 'import json, sys; v = json.load(sys.stdin).get(sys.argv[1]); print("null" if v is None else v)' "$1"
}

# The guest clock 0.5 s ahead and 100 ppm fast, then quor started on the
# serial line from the host; sets QUOR_STARTED (host time).
QUOR_STARTED=""
STEER_FILE=$VM_RUN_DIR/steer.txt
start_off_and_fast() {
  vm_guest_clock 0.5 10001 || { why="the guest's clock cannot be measured"; return 1; }
  echo "  guest clock before Quor: $(vm_clock_offset) s, tick 10001 us (100 ppm fast)"
  QUOR_STARTED=$(vm_now)
  vm_quor_start /dev/ttyS1 >/dev/null
}

case_step() {
  local stepped
  start_off_and_fast || return 1
  sample_for "$QUOR_STARTED" 3 30 "$STEER_FILE"
  sed 's/^/  /' "$STEER_FILE"
  vm_quor_steps | sed 's/^/  quor: /'
  stepped=$(awk '$2 != "-" && $2 < 0.03 && $2 > -0.03 { print $1; exit }' "$STEER_FILE")
  echo "  stepped to within 30 ms after ${stepped:-never} s"
  [ -n "$stepped" ] || { why="not stepped to within 30 ms in 30 s"; return 1; }
}

case_steer() {
  local last freq kernel_freq lines
  [ -n "$QUOR_STARTED" ] || start_off_and_fast || return 1
  lines=$(wc -l <"$STEER_FILE" 2>/dev/null || echo 0)
  sample_for "$QUOR_STARTED" 3 "$STEER_SECONDS" "$STEER_FILE"
  tail -n +$((lines + 1)) "$STEER_FILE" | sed 's/^/  /'
  vm_quor_steps | sed 's/^/  quor: /'
  last=$(awk -v l="$STEER_SECONDS" 'BEGIN { print l - 60 }')
  read -r n median p95 max <<<"$(vm_abs_figures "$STEER_FILE" 2 "$last")"
  freq=$(status_field frequency_ppm)
  kernel_freq=$(vm_run 'busybox adjtimex' | awk '/freq.adjust:/ { printf "%.3f", $3 / 65536 }')
  echo "  after $STEER_SECONDS s, last 60 s: $n samples, |offset| median $median ms, p95 $p95 ms, max $max ms"
  echo "  frequency correction: quor --status $freq ppm, kernel $kernel_freq ppm"
  [ "$n" -gt 0 ] && awk -v m="$max" 'BEGIN { exit !(m < 5) }' ||
    { why="offset up to $max ms in the last 60 s, not within 5 ms"; return 1; }
  # 100 ppm fast wants -100 ppm; the guest's own clock (HPET, emulated from
  # the host's) adds nothing measurable.
  awk -v f="$freq" 'BEGIN { exit !(f > -110 && f < -90) }' ||
    { why="frequency correction $freq ppm, not about -100 ppm"; return 1; }
}

case_late_burst() {
  local file=$VM_RUN_DIR/late_burst.txt mark before after d
  # Stepped (the step lands on one second's reading, some ms either way);
  # Quor's own readings then put it near its source, so no step is due.
  d=$(vm_clock_offset)
  [ -n "$d" ] && awk -v d="$d" 'BEGIN { exit !(d < 0.03 && d > -0.03) }' ||
    { why="the guest's clock is not settled before the burst (${d:-unmeasured} s)"; return 1; }
  before=$(vm_quor_steps | wc -l)
  mark=$(next_ten_mark 3)
  # The mark's check takes the burst that announces it: the one labelled a
  # second before, which goes out 50 ms after that second (25 ms spread).
  # gpssim stopped from 100 ms before that second to 200 ms after it sends
  # the burst about 150 ms late, at the baud rate.
  vm_sleep_until "$(awk -v m="$mark" 'BEGIN { printf "%.3f", m - 1.1 }')"
  kill -STOP "$GPSSIM_PID"
  vm_sleep_until "$(awk -v m="$mark" 'BEGIN { printf "%.3f", m - 0.8 }')"
  kill -CONT "$GPSSIM_PID"
  sample_for "$mark" 1 20 "$file"
  sed 's/^/  /' "$file"
  after=$(vm_quor_steps | wc -l)
  vm_quor_steps | tail -n +$((before + 1)) | sed 's/^/  quor: /'
  # How far the clock moved from where it was before the burst.
  awk -v d="$d" '{ if ($2 != "-") $2 -= d; print }' "$file" >"$file.moved"
  read -r n median p95 max <<<"$(vm_abs_figures "$file.moved" 2 0)"
  echo "  before the late burst $d s; after it: $n samples, moved by up to $max ms; steps logged: $((after - before))"
  [ "$after" -eq "$before" ] || { why="the late burst set the clock ($((after - before)) steps logged)"; return 1; }
  awk -v m="$max" 'BEGIN { exit !(m < 30) }' || { why="the clock moved by $max ms after the late burst"; return 1; }
}

case_time_jump() {
  local file=$VM_RUN_DIR/time_jump.txt mark d at jumped fixed wrong before noticed
  before=$(vm_quor_steps | wc -l)
  d=$(vm_clock_offset)
  [ -n "$d" ] || { why="the guest's clock cannot be measured"; return 1; }
  mark=$(next_ten_mark 3)
  # Just after a 10-second mark's check (the command that sets the clock
  # takes another second or so to start), so that the next one is 8 s or
  # more away.
  vm_sleep_until "$(awk -v m="$mark" 'BEGIN { printf "%.3f", m + 0.2 }')"
  # The host's time of the jump: the guest's clock just before it, less
  # its offset measured before.
  at=$(vm_step_guest 0.6)
  [ -n "$at" ] || { why="the guest's clock could not be set"; return 1; }
  jumped=$(awk -v a="$at" -v d="$d" 'BEGIN { printf "%.6f", a - d }')
  sample_for "$jumped" 0.5 12 "$file"
  sed 's/^/  /' "$file"
  vm_quor_out | grep -v '^<7>' | tail -n 5 | sed 's/^/  quor: /'
  noticed=$(vm_quor_out | grep -c '時刻の飛びを検出しました(他のプログラムが時計を変更')
  fixed=$(awk '$2 != "-" && $2 < 0.03 && $2 > -0.03 { print $1; exit }' "$file")
  # Stratum 1 served from a clock still 100 ms or more off.
  wrong=$(awk '$4 == 1 && $3 != "-" && ($3 > 0.1 || $3 < -0.1) { n++ } END { print n + 0 }' "$file")
  echo "  jumped +0.6 s $(awk -v j="$jumped" -v m="$mark" 'BEGIN { printf "%.2f", j - m }') s after a mark:" \
    "back within 30 ms after ${fixed:-never} s; answers at stratum 1 while 100 ms or more off: $wrong;" \
    "jumps told: $noticed; steps logged: $(($(vm_quor_steps | wc -l) - before))"
  [ "$noticed" -gt 0 ] || { why="the jump was not told"; return 1; }
  [ -n "$fixed" ] && awk -v f="$fixed" 'BEGIN { exit !(f <= 5) }' ||
    { why="the jump was not corrected within 5 s (${fixed:-never})"; return 1; }
  [ "$wrong" -eq 0 ] || { why="$wrong answers at stratum 1 from the jumped clock"; return 1; }
}

case_usb_sentences() {
  local file=$VM_RUN_DIR/usb_sentences.txt t0 last steps told before out
  vm_quor_stop >/dev/null || { why="quor did not end"; return 1; }
  # A PC of its own: no frequency error, nothing learned, on time.
  vm_run 'rm -f /root/q/config/Quor.drift' >/dev/null
  vm_guest_clock 0 10000 || { why="the guest's clock cannot be measured"; return 1; }
  vm_relay_start
  echo "  guest clock before Quor: $(vm_clock_offset) s; sentences on /dev/ttyACM0, Quor set to 1200 Bd"
  before=$(vm_quor_out | wc -l)
  t0=$(vm_now)
  vm_quor_start /dev/ttyACM0 boudRate=3 >/dev/null
  sample_for "$t0" 3 "$USB_SECONDS" "$file"
  sed 's/^/  /' "$file"
  # This Quor's lines only: the earlier cases' are in the same file.
  out=$(vm_quor_out | tail -n +$((before + 1)))
  steps=$(grep -E 'PCの時計を|時刻校正' <<<"$out" || true)
  told=$(grep -c '通信速度の設定はこの受信機(cdc_acm)には効きません' <<<"$out" || true)
  last=$(awk -v l="$USB_SECONDS" 'BEGIN { print l - 60 }')
  read -r n median p95 max <<<"$(vm_abs_figures "$file" 2 "$last")"
  echo "  last 60 s: guest clock |offset| median $median ms, p95 $p95 ms, max $max ms ($n samples);" \
    "steps: ${steps:-none}; speed setting told as without effect: $told"
  [ -z "$steps" ] || { why="a correct clock was set: $steps"; return 1; }
  [ "$told" -ge 1 ] || { why="the port was not told as one without a line speed"; return 1; }
  [ "$n" -gt 0 ] && awk -v m="$median" 'BEGIN { exit !(m < 10) }' ||
    { why="offset median $median ms in the last 60 s, not within 10 ms"; return 1; }
}

case_usb_pps() {
  local file=$VM_RUN_DIR/usb_pps.txt t0 last source stepped
  vm_quor_stop >/dev/null || { why="quor did not end"; return 1; }
  # A PC of its own: no frequency error, nothing learned, 0.3 s ahead.
  vm_run 'rm -f /root/q/config/Quor.drift' >/dev/null
  vm_guest_clock 0.3 10000 || { why="the guest's clock cannot be measured"; return 1; }
  vm_pps_start || { why=$VM_PPS_WHY; return 1; }
  echo "  guest clock before Quor: $(vm_clock_offset) s; DSR drops on /dev/ttyACM0 on the host's second" \
    "(pulses sent $VM_PPS_LATENCY ms early)"
  t0=$(vm_now)
  vm_quor_start /dev/ttyACM0 >/dev/null
  sample_for "$t0" 3 "$PPS_SECONDS" "$file"
  sed 's/^/  /' "$file"
  vm_quor_out | grep -v '^<7>' | tail -n 8 | sed 's/^/  quor: /'
  source=$(status_field source)
  stepped=$(awk '$2 != "-" && $2 < 0.03 && $2 > -0.03 { print $1; exit }' "$file")
  last=$(awk -v l="$PPS_SECONDS" 'BEGIN { print l - 60 }')
  read -r n median p95 max <<<"$(vm_abs_figures "$file" 2 "$last")"
  read -r sn smedian sp95 smax <<<"$(vm_abs_figures "$file" 3 "$last")"
  echo "  source: $source; stepped to within 30 ms after ${stepped:-never} s"
  echo "  last 60 s: guest clock |offset| median $median ms, p95 $p95 ms, max $max ms ($n samples);" \
    "served |offset| median $smedian ms, p95 $sp95 ms ($sn answers)"
  case $source in *1PPS*) ;; *) why="Quor does not use the 1PPS ($source)"; return 1 ;; esac
  [ "$n" -gt 0 ] && awk -v m="$median" -v x="$max" 'BEGIN { exit !(m < 2 && x < 5) }' ||
    { why="offset median $median ms, max $max ms in the last 60 s, not within 2 ms (none beyond 5 ms)"; return 1; }
}

failed=0
for name in $CASES; do
  echo "case $name:"
  why=""
  t=$(vm_now)
  if "case_$name"; then
    result=ok
    [[ " $EXPECTED_FAILURES " == *" $name "* ]] &&
      result="ok, though listed as an expected failure: take it out of EXPECTED_FAILURES"
  elif [[ " $EXPECTED_FAILURES " == *" $name "* ]]; then
    result="expected failure: $why"
  else
    result="FAIL: $why"
    failed=1
  fi
  echo "case $name: $result ($(awk -v s="$t" -v n="$(vm_now)" 'BEGIN { printf "%.0f", n - s }') s)"
done
echo "guest run: $(awk -v s="$started" -v n="$(vm_now)" 'BEGIN { printf "%.0f", n - s }') s"
if [ "$failed" -ne 0 ]; then
  echo "--- quor in the guest"
  vm_quor_out | grep -v '^<7>' | tail -n 40
  echo "--- guest console"
  tail -n 40 "$VM_RUN_DIR/console.log"
  exit 1
fi
