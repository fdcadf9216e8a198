#!/usr/bin/env bash
# Quor disciplining a real kernel's clock for longer: the guest of the
# real-clock test (tests/vm/vm_lib.bash: qemu, Debian's kernel, the same
# quor, measured from outside), twice, each time with a fresh Quor and the
# guest's clock 0.5 s ahead and 100 ppm fast (ADJ_TICK): from the sentences
# alone (gpssim's Jupiter on the serial line), then with the 1PPS on DSR of
# the guest's USB serial pair (pulsed on the host's second). Prints for each
# the first step, the median and p95 |offset| of the guest's clock from the
# fifth minute on (chronyd -Q every 10 s; from half-time in runs shorter
# than 10 minutes), the same of the time Quor serves
# (sntp), and how long the frequency correction took to take the 100 ppm
# away (to within 10 ppm), or where it was at the end. Nothing on the host
# side may set the clock (CAP_SYS_TIME dropped); only the guest's is set.
#
#   bench/vm_discipline.sh [minutes = 30]
#
# Needs what the test needs (scripts/install-test-deps.sh, a build); QUOR_VM_NICE
# lowers qemu's priority. Takes twice the minutes, plus about a minute.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
SOURCE=$here
BUILD=$(realpath "${QUOR_BUILD_DIR:-$here/build}")
QUOR=$BUILD/quor
minutes=${1:-30}
. "$SOURCE/tests/vm/vm_lib.bash"
why=""

vm_enter -- "$@"
vm_gpssim || exit 1
vm_boot || exit 1

# One run: $1 its name, $2 Quor's device. Prints one line of figures.
run() {
  local name=$1 device=$2 file=$VM_RUN_DIR/$1.txt t0 next stepped removed last_freq steps from
  vm_quor_stop >/dev/null
  steps=$(vm_quor_steps | wc -l)
  vm_run 'rm -f /root/q/config/Quor.drift' >/dev/null
  if [ "$device" = /dev/ttyACM0 ]; then
    # The pulse's way is timed on a steady clock.
    vm_guest_clock 0 10000 || { echo "$name: the guest's clock cannot be measured"; return 1; }
    vm_pps_start || { echo "$name: $VM_PPS_WHY"; return 1; }
  fi
  vm_guest_clock 0.5 10001 || { echo "$name: the guest's clock cannot be measured"; return 1; }
  t0=$(vm_now)
  vm_quor_start "$device" >/dev/null
  next=$t0
  while awk -v n="$(vm_now)" -v s="$t0" -v l="$((minutes * 60))" 'BEGIN { exit !(n - s < l) }'; do
    # seconds, guest clock offset, served offset, stratum, frequency (ppm)
    echo "$(vm_sample "$t0") $(vm_run 'busybox adjtimex' | awk '/freq.adjust:/ { printf "%.3f", $3 / 65536 }')" >>"$file"
    next=$(awk -v t="$next" 'BEGIN { printf "%.3f", t + 10 }')
    vm_sleep_until "$next"
  done
  stepped=$(awk '$2 != "-" && $2 < 0.03 && $2 > -0.03 { print $1; exit }' "$file")
  # From minute 5 (from half-time in a run shorter than 10 minutes).
  from=$((minutes >= 10 ? 300 : minutes * 30))
  read -r n median p95 max <<<"$(vm_abs_figures "$file" 2 "$from")"
  read -r sn smedian sp95 smax <<<"$(vm_abs_figures "$file" 3 "$from")"
  removed=$(awk '$5 != "" && $5 <= -90 && $5 >= -110 { print $1 " s"; exit }' "$file")
  last_freq=$(awk '$5 != "" { f = $5 } END { print f }' "$file")
  echo "$name: first within 30 ms after ${stepped:-never} s; from $from s on: guest clock |offset| median $median ms," \
    "p95 $p95 ms ($n samples), served |offset| median $smedian ms, p95 $sp95 ms ($sn answers);" \
    "100 ppm taken away (correction within -90..-110 ppm) after ${removed:-not in $minutes min}," \
    "$last_freq ppm at the end; $(($(vm_quor_steps | wc -l) - steps)) steps logged"
}

echo "vm_discipline: $minutes min each, a fresh Quor on a guest clock 0.5 s ahead and 100 ppm fast"
run "sentences" /dev/ttyS1
run "1PPS (USB serial pair)" /dev/ttyACM0
[ -z "${VM_PPS_LATENCY:-}" ] || echo "(the 1PPS pulses were sent $VM_PPS_LATENCY ms early: their way into the guest)"
