# The test guest, for the real-clock test (vm_clock.sh) and its benchmark
# (bench/vm_discipline.sh). Sourced, not run; needs QUOR, BUILD and SOURCE.
#
# The guest is qemu with software emulation (Debian's kernel hangs under
# KVM here) and Debian's kernel, on the host's root shared read-only over
# virtio-9p with a tmpfs overlay: it runs this very quor. Its clock is its
# own, and only it is ever set. Everything on the host side (gpssim, qemu,
# sntp, chronyd -Q, the pulse sender) runs without the right to set the
# clock (CAP_SYS_TIME dropped), in a network namespace of the test's own:
# a tap there (10.78.0.1) is the guest's network (10.78.0.2).
#
# The guest's receiver is gpssim on the host, through qemu's second UART
# (the guest's /dev/ttyS1). The guest's clock is measured from outside with
# chronyd -Q against a chronyd in the guest that serves that clock as it is
# (port 1123, -x: it never adjusts it), and the time Quor serves with sntp.

VM_ADDR=10.78.0.2
VM_HOST_ADDR=10.78.0.1
VM_CHRONYD=$SOURCE/.tools/bin/chronyd

vm_host() { capsh --drop=cap_sys_time -- -c "$1"; }

# Starts command line $2 in the background the same way, its output in
# file $1; it is ended at the end, or when this script is killed. Sets
# VM_BG_PID (setpriv, capsh and the shell exec each other: one process).
vm_host_bg() {
  setpriv --pdeathsig TERM capsh --drop=cap_sys_time -- -c "exec $2" >"$1" 2>&1 &
  VM_BG_PID=$!
  VM_PIDS+=("$VM_BG_PID")
}

# Prepares the guest, then runs the calling script again in a network
# namespace of its own (its arguments after "--" passed on) with the tap.
# Exits 77 (the test's skip status) with the reason where that cannot be.
vm_enter() {
  [ "$1" = -- ] && shift
  if [ "${QUOR_VM_IN_NETNS:-}" != 1 ]; then
    [ -c /dev/net/tun ] || { echo "skipped: no /dev/net/tun"; exit 77; }
    [ -x "$VM_CHRONYD" ] || { echo "skipped: no chronyd in .tools (run scripts/install-deps.sh)"; exit 77; }
    command -v sntp >/dev/null || { echo "skipped: sntp is not installed"; exit 77; }
    unshare --net true 2>/dev/null || { echo "skipped: cannot make a network namespace here"; exit 77; }
    bash "$SOURCE/tests/vm/prepare_guest.sh" "$BUILD" || exit $?
    exec unshare --net -- env QUOR_VM_IN_NETNS=1 bash "$0" "$@"
  fi
  ip link set lo up
  ip tuntap add dev vmtap0 mode tap 2>/dev/null || { echo "skipped: cannot make a tap device"; exit 77; }
  ip addr add "$VM_HOST_ADDR/24" dev vmtap0
  ip link set vmtap0 up
  VM_RUN_DIR=$(mktemp -d /tmp/quor-vm.XXXXXX)
  VM_PIDS=()
  trap vm_cleanup EXIT
  trap 'exit 143' TERM INT
}

vm_cleanup() {
  local p
  for p in "${VM_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${VM_PIDS[@]}"; do wait "$p" 2>/dev/null; done
  if [ -n "${VM_KEEP:-}" ]; then
    echo "guest files kept in $VM_RUN_DIR"
  else
    rm -rf "$VM_RUN_DIR"
  fi
}

# Starts gpssim (a Jupiter with NMEA, the default receiver kind; another
# kind from QUOR_VM_RECEIVER) with its pseudo-terminal linked at
# $VM_RUN_DIR/gps0. Sets GPSSIM_PID.
vm_gpssim() {
  local i
  vm_host_bg "$VM_RUN_DIR/gpssim.out" \
    "'$BUILD/tools/gpssim/gpssim' --receiver ${QUOR_VM_RECEIVER:-jupiter-nmea} --link '$VM_RUN_DIR/gps0'"
  GPSSIM_PID=$VM_BG_PID
  for ((i = 0; i < 50; i++)); do [ -e "$VM_RUN_DIR/gps0" ] && return 0; sleep 0.1; done
  echo "gpssim made no pseudo-terminal" >&2
  return 1
}

# Boots the guest (gpssim must be running) and waits up to 120 s until it
# answers commands. The guest's console is $VM_RUN_DIR/console.log.
# QUOR_VM_NICE gives qemu a lower priority (for runs beside other work).
vm_boot() {
  local i
  vm_host_bg "$VM_RUN_DIR/qemu.out" "nice -n ${QUOR_VM_NICE:-0} qemu-system-x86_64 -accel tcg,tb-size=128 -m 768 -cpu max -smp 1 \
    -nodefaults -no-user-config -display none -no-reboot \
    -kernel '$BUILD/vm/vmlinuz' -initrd '$BUILD/vm/initramfs.gz' \
    -append 'console=ttyS0 loglevel=5 clocksource=hpet vm.setup=$SOURCE/tests/vm/guest_setup.sh' \
    -serial 'file:$VM_RUN_DIR/console.log' \
    -chardev 'serial,id=gps,path=$VM_RUN_DIR/gps0' -device isa-serial,chardev=gps \
    -netdev tap,id=net0,ifname=vmtap0,script=no,downscript=no -device virtio-net-pci,netdev=net0,romfile= \
    -device virtio-rng-pci \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap"
  VM_QEMU_PID=$VM_BG_PID
  for ((i = 0; i < 120; i++)); do
    vm_run true >/dev/null 2>&1 && return 0
    kill -0 "$VM_QEMU_PID" 2>/dev/null || break
    sleep 1
  done
  echo "the guest did not come up" >&2
  cat "$VM_RUN_DIR/qemu.out" "$VM_RUN_DIR/console.log" >&2
  return 1
}

# Runs a command in the guest (bash, as root there; sent in base64, so it
# may span lines) and prints what it printed; returns its exit status (255:
# the guest did not answer).
vm_run() {
  local fd out
  exec {fd}<>"/dev/tcp/$VM_ADDR/5555" || return 255
  # Written from a subshell: a guest still starting may take the connection
  # and close it, and the write's SIGPIPE must end the subshell, not the test.
  (printf '%s' "$*" | base64 -w0 && echo) >&"$fd" 2>/dev/null
  out=$(timeout 60 cat <&"$fd")
  exec {fd}>&-
  case $out in *"##rc="*) ;; *) return 255 ;; esac
  printf '%s' "${out%"##rc="*}"
  return "${out##*"##rc="}"
}

# The guest's clock minus the host's, in seconds (chronyd -Q: four quick
# samples, filtered); empty when the guest does not answer three times
# (one try now and then finds no source it takes, e.g. just after the
# guest's clock was set or while the guest is busy).
vm_clock_offset() {
  local try d
  for try in 1 2 3; do
    d=$(vm_host "exec '$VM_CHRONYD' -Q -u root -f /dev/null 'pidfile $VM_RUN_DIR/chronyd-q.pid' \
      'server $VM_ADDR port 1123 iburst minpoll -6 maxpoll -6 maxsamples 4'" 2>&1 |
      sed -n 's/.*System clock wrong by \([-+0-9.e]*\) seconds.*/\1/p')
    [ -z "$d" ] || break
  done
  echo "$d"
}

# What sntp reads from Quor in the guest: "OFFSET STRATUM" (the served time
# minus the host's, in seconds), or "- -" when it refuses the answer.
vm_served() {
  local line
  line=$(vm_host "exec sntp -t 2 $VM_ADDR" 2>&1 | tail -1)
  set -- $line
  # e.g. "2026-12-13 13:07:39.784882 (+0000) +0.000286 +/- 0.032399 10.78.0.2 s1 no-leap"
  if [ $# -ge 8 ] && [[ $8 == s[0-9]* ]]; then
    echo "$4 ${8#s}"
  else
    echo "- -"
  fi
}

# The host's PC clock in seconds with nanoseconds.
vm_now() { date +%s.%N; }

# Sleeps until the host's clock reads $1 (seconds, a fraction allowed).
vm_sleep_until() {
  local wait
  wait=$(awk -v t="$1" -v n="$(vm_now)" 'BEGIN { d = t - n; if (d > 0) printf "%.6f", d; else print 0 }')
  sleep "$wait"
}

# Steps the guest's clock by $1 seconds, as another program would; prints
# the guest's clock just before (the command takes a second or so to start
# in the emulated guest; this is when it set the clock).
vm_step_guest() {
  vm_run "python3 -c 'import sys, time
t = time.clock_gettime(time.CLOCK_REALTIME)
time.clock_settime(time.CLOCK_REALTIME, t + float(sys.argv[1]))
print(\"%.6f\" % t)' $1"
}

# Makes the guest's clock $1 seconds ahead of the host's, with the kernel's
# tick $2 microseconds (10000 is right; 10001 runs 100 ppm fast, which
# Quor's frequency correction, ADJ_FREQUENCY, has to take away) and no
# frequency correction; the step also ends a slew left running. Returns 1
# when the clock cannot be measured.
vm_guest_clock() {
  local d
  vm_run "busybox adjtimex -t $2 -f 0 >/dev/null" || return 1
  d=$(vm_clock_offset)
  [ -n "$d" ] || return 1
  vm_step_guest "$(awk -v d="$d" -v o="$1" 'BEGIN { printf "%.6f", o - d }')" >/dev/null
}

# vm_pulse_relay in the guest, once: it copies the receiver's bytes from
# /dev/ttyS1 to the gadget side of the USB serial pair (read as
# /dev/ttyACM0, through cdc_acm) and pulses DSR at each datagram on UDP
# port 5556 (none come until vm_pps_start sends them).
VM_RELAY_STARTED=""
vm_relay_start() {
  [ -n "$VM_RELAY_STARTED" ] && return 0
  vm_run "setsid '$BUILD/tests/vm_pulse_relay' /dev/ttyS1 /dev/ttyGS0 5556 >/root/relay.out 2>&1 </dev/null &" >/dev/null
  VM_RELAY_STARTED=1
}

# The 1PPS on the guest's USB serial pair: vm_pulse_relay in the guest
# copies the receiver's bytes from /dev/ttyS1 to the gadget side and drops
# DSR at /dev/ttyACM0 for 20 ms at each datagram of vm_pulse_sender on the
# host. The pulse reaches a reader in the guest some milliseconds after it
# is sent (network, relay, the USB controller's frames): that is learned
# from ten pulses against the guest's clock (its offset measured before and
# after, which may differ by the readings' own scatter under an emulator,
# 1.5 ms at most), and the pulses are then sent that much early, so that
# each drop comes on the host's second. Sets VM_PPS_LATENCY (ms); returns 1 with the
# reason in VM_PPS_WHY.
vm_pps_start() {
  local d d2 edges
  vm_relay_start
  vm_host_bg "$VM_RUN_DIR/pulse_sender.out" "'$BUILD/tests/vm_pulse_sender' $VM_ADDR 5556"
  d=$(vm_clock_offset)
  edges=$(vm_run "'$BUILD/tests/vm_dsr_edges' /dev/ttyACM0 10")
  d2=$(vm_clock_offset)
  VM_PPS_LATENCY=$(echo "$edges" |
    awk -v d="$d" -v d2="$d2" '/^[0-9]/ { h = $1 - (d + d2) / 2; printf "%.3f\n", (h - int(h + 0.5)) * 1000 }' |
    sort -g | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)] }')
  kill "$VM_BG_PID" && wait "$VM_BG_PID" 2>/dev/null
  if ! awk -v l="${VM_PPS_LATENCY:-x}" -v d="$d" -v d2="$d2" \
      'BEGIN { exit !(l >= 0 && l < 100 && d2 - d < 0.0015 && d - d2 < 0.0015) }'; then
    VM_PPS_WHY="the pulse's way to the guest cannot be timed (${VM_PPS_LATENCY:-no edges} ms; guest clock $d, then $d2 s)"
    return 1
  fi
  vm_host_bg "$VM_RUN_DIR/pulse_sender.out" "'$BUILD/tests/vm_pulse_sender' $VM_ADDR 5556 $VM_PPS_LATENCY"
}

# Starts quor --headless in the guest on device $1 with the settings lines
# that follow ("Name=value" under [General]); the log file is on. Its
# standard error is /root/q/quor.out there, its pid /root/q/pid.
vm_quor_start() {
  local device=$1 settings="[General]\nIsLogOut=1\n" line
  shift
  for line in "$@"; do settings+="$line\n"; done
  vm_run "mkdir -p /root/q/config /root/q/cwd /run/q && chmod 700 /run/q &&
    printf '$settings' >/root/q/config/Quor.conf && cd /root/q/cwd || exit 1
    QUOR_COM1=$device XDG_CONFIG_HOME=/root/q/config XDG_RUNTIME_DIR=/run/q \
      setsid '$QUOR' --headless >>/root/q/quor.out 2>&1 </dev/null &
    echo \$! >/root/q/pid"
}

# Ends the guest's quor (SIGTERM), if one was started, and waits for it, up
# to 20 s.
vm_quor_stop() {
  vm_run '[ -f /root/q/pid ] || exit 0; p=$(cat /root/q/pid); rm /root/q/pid; kill $p || exit 0
    for i in $(seq 200); do kill -0 $p 2>/dev/null || exit 0; sleep 0.1; done; exit 1'
}

# quor --status (further arguments: --json, --sources) of the guest's quor.
vm_quor_status() { vm_run "XDG_RUNTIME_DIR=/run/q '$QUOR' --status $*"; }

# The guest quor's standard error so far (UTF-8, one line each).
vm_quor_out() { vm_run 'cat /root/q/quor.out'; }

# The clock settings quor logged so far ("PCの時計を...合わせました").
vm_quor_steps() { vm_quor_out | grep 'PCの時計を' || true; }

# One line of measurement: seconds since $1 (host clock), the guest clock's
# offset, and the offset and stratum sntp reads from Quor.
vm_sample() {
  local t clock served
  t=$(awk -v n="$(vm_now)" -v s="$1" 'BEGIN { printf "%.1f", n - s }')
  clock=$(vm_clock_offset)
  served=$(vm_served)
  echo "$t ${clock:--} $served"
}

# Figures of column $2 (1-based) of file $1 for rows whose first column is
# at least $3: "n median p95 max" of the absolute values in milliseconds.
vm_abs_figures() {
  awk -v c="$2" -v from="${3:-0}" '$1 >= from && $c != "-" { v = $c * 1000; if (v < 0) v = -v; print v }' "$1" |
    sort -g | awk '{ a[NR] = $1 } END {
      if (NR == 0) { print "0 - - -"; exit }
      p = int(NR * 0.95 + 0.999); if (p > NR) p = NR
      printf "%d %.3f %.3f %.3f\n", NR, (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2), a[p], a[NR] }'
}
