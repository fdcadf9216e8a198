#!/usr/bin/env bash
# Idle CPU and memory of Quor while connected to a receiver, beside the usual
# pair for the same job: gpsd reading the receiver and feeding chronyd through
# the SHM reference clock. Three runs, each on its own gpssim (the same
# receiver model, $RECEIVER below) for $1 seconds (default 60), each in a
# network and IPC namespace of its own, the whole run without the right to set
# the clock (gpssim's time is the PC's own): the window (offscreen),
# `quor --headless`, then gpsd (read-only) with chronyd -x. Prints the CPU
# seconds (user + system, all threads) each process used over the run and its
# peak RSS (VmHWM), the pair's sum and the headless service's ratio to it.
# The pair is skipped, saying why, where gpsd, chronyd, chronyc or a C
# compiler is missing (scripts/install-deps.sh unpacks gpsd and chronyd).
# Usage: bench/idle_cpu.sh [seconds] [build dir]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/test-tools-path.sh"
seconds=${1:-60}
build=$(realpath "${2:-${QUOR_BUILD_DIR:-$here/build}}")
QUOR=$build/quor
GPSSIM=$build/tools/gpssim/gpssim
# Every run reads this model. Quor's default settings (a Jupiter receiver) send
# it no start-up commands and gpsd runs read-only, so every reader gets the
# same sentences: GGA, GSA and RMC once a second.
RECEIVER=jupiter-nmea

# Outside: one namespace per run, then the summary of the figures the runs
# left in $IDLE_FIGURES (one file per process: CPU seconds, peak RSS in KiB).
if [ "${QUOR_IN_NETNS:-}" != 1 ]; then
  [ -x "$QUOR" ] && [ -x "$GPSSIM" ] || { echo "idle_cpu: quor or gpssim is not built in $build"; exit 0; }
  unshare --net --ipc true 2>/dev/null || { echo "idle_cpu: cannot make a network namespace here"; exit 0; }
  figures=$(mktemp -d /tmp/quor-idle-cpu.XXXXXX)
  echo "idle_cpu: each run on gpssim --receiver $RECEIVER for $seconds s"
  for what in window headless reference; do
    unshare --net --ipc -- env QUOR_IN_NETNS=1 IDLE_FIGURES="$figures" \
      capsh --drop=cap_sys_time -- "$0" "$seconds" "$build" "$what"
  done
  if [ -s "$figures/gpsd" ] && [ -s "$figures/chronyd" ]; then
    cat "$figures/gpsd" "$figures/chronyd" >"$figures/pair"
    awk '{ c += $1; r += $2 }
      END { printf "idle_cpu %-12s %7.3f s CPU, peak RSS %6.1f MiB (sum)\n", "gpsd+chronyd", c, r / 1024 }' \
      "$figures/pair"
    if [ -s "$figures/headless" ]; then
      awk 'FNR == NR { hc = $1; hr = $2; next } { c += $1; r += $2 }
        END {
          cpu = c > 0 ? sprintf("%.2fx", hc / c) : "n/a (the pair used no measurable CPU)"
          printf "idle_cpu headless / (gpsd+chronyd): CPU %s, peak RSS %.2fx (goal: within 1.5x)\n", cpu, hr / r
        }' "$figures/headless" "$figures/pair"
    fi
  fi
  rm -rf "$figures"
  exit 0
fi

# Inside the run's own namespaces.
what=$3
ip link set lo up
. "$here/tests/interop/lib.bash"

# "TID NANOSECONDS" for each thread of process $1: the CPU time the scheduler
# has counted for it so far.
thread_cpu() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v tid="${t##*/}" '/^se.sum_exec_runtime/ { printf "%s %.0f\n", tid, $3 * 1e6 }' "$t/sched" 2>/dev/null
  done
}

# Clock ticks (utime + stime) of process $1 so far, ended threads included.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Peak resident set of process $1 in KiB.
peak_rss() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# measure NAME:PID...: the CPU each process uses over $seconds from now and
# its peak RSS at the end; prints them and keeps them in $IDLE_FIGURES/NAME.
# The threads' nanosecond counts are used when every thread seen at the start
# still runs at the end; otherwise (a thread ended and took its count with
# it) the coarser tick count of the whole process.
measure() {
  local pair names=() pids=() i
  for pair in "$@"; do names+=("${pair%%:*}"); pids+=("${pair#*:}"); done
  for i in "${!pids[@]}"; do
    thread_cpu "${pids[$i]}" >"$SANDBOX/${names[$i]}.cpu0"
    cpu_ticks "${pids[$i]}" >"$SANDBOX/${names[$i]}.ticks0"
  done
  sleep "$seconds"
  for i in "${!pids[@]}"; do
    local name=${names[$i]} pid=${pids[$i]}
    [ -d "/proc/$pid" ] || { echo "idle_cpu $name: the process ended during the run"; continue; }
    thread_cpu "$pid" >"$SANDBOX/$name.cpu1"
    local rss ticks0 ticks1 cpu
    rss=$(peak_rss "$pid")
    ticks0=$(cat "$SANDBOX/$name.ticks0")
    ticks1=$(cpu_ticks "$pid")
    cpu=$(awk -v t0="$ticks0" -v t1="$ticks1" -v hz="$(getconf CLK_TCK)" '
      FNR == NR { start[$1] = $2; next }
      { end[$1] = $2; n++ }
      END {
        for (t in start) if (!(t in end)) lost = 1
        if (lost || n == 0) { printf "%.3f", (t1 - t0) / hz; exit }
        for (t in end) ns += end[t] - (t in start ? start[t] : 0)
        printf "%.3f", ns / 1e9
      }' "$SANDBOX/$name.cpu0" "$SANDBOX/$name.cpu1")
    printf '%s %s\n' "$cpu" "$rss" >"$IDLE_FIGURES/$name"
    awk -v c="$cpu" -v r="$rss" -v n="$name" -v s="$seconds" \
      'BEGIN { printf "idle_cpu %-12s %7.3f s CPU, peak RSS %6.1f MiB, in %d s connected to gpssim\n", n, c, r / 1024, s }'
  done
}

# The program's own process under the capsh wrapper.
quor_pid() {
  local i p
  for ((i = 0; i < 50; i++)); do
    p=$(pgrep -n -f "^$QUOR" ) && { echo "$p"; return 0; }
    sleep 0.1
  done
  return 1
}

run_quor() {
  local what=$1
  shift
  quor_sandbox
  quor_gpssim "$SANDBOX/gps0" "$RECEIVER"
  export QUOR_COM1=$SANDBOX/gps0
  printf '[General]\nIsLogOut=1\n' >"$XDG_CONFIG_HOME/Quor.conf"
  quor_start "$@"
  quor_wait_log "接続開始" 20 >/dev/null 2>&1 || { echo "idle_cpu $what: no data from gpssim"; return; }
  local pid
  pid=$(quor_pid) || { echo "idle_cpu $what: no process"; return; }
  measure "$what:$pid"
}

# A preload library for gpsd: stat() of the one path in $QUOR_BENCH_SERIAL
# reports a serial port's device number (major 4) in place of the
# pseudo-terminal's. gpsd takes a pseudo-terminal for its own test harness and
# then feeds no time to chronyd; with this it reads gpssim as it would a
# receiver on a real serial port.
build_serial_shim() {
  cat >"$1.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

int stat(const char *path, struct stat *st) {
  static int (*real_stat)(const char *, struct stat *);
  if (!real_stat) real_stat = (int (*)(const char *, struct stat *))dlsym(RTLD_NEXT, "stat");
  if (!real_stat) return -1;
  const int result = real_stat(path, st);
  const char *serial = getenv("QUOR_BENCH_SERIAL");
  if (result == 0 && serial && path && strcmp(path, serial) == 0 && S_ISCHR(st->st_mode))
    st->st_rdev = makedev(4, 80);
  return result;
}
C
  cc -shared -fPIC -O2 -o "$1" "$1.c" -ldl
}

# Waits up to 10 s for process $1 to hold the pseudo-terminal behind link $2.
wait_for_open() {
  local tty i
  tty=$(readlink -f "$2")
  for ((i = 0; i < 100; i++)); do
    for fd in /proc/"$1"/fd/*; do
      [ "$(readlink "$fd" 2>/dev/null)" = "$tty" ] && return 0
    done
    sleep 0.1
  done
  return 1
}

# gpsd (read-only: it never writes to the receiver) on gpssim, feeding
# chronyd through SHM unit 0; chronyd with -x never touches the clock, has no
# NTP port and keeps its configuration, pid file and control socket in the
# run's own directory.
run_reference() {
  local tool
  for tool in gpsd chronyd chronyc cc; do
    command -v "$tool" >/dev/null || {
      echo "idle_cpu gpsd+chronyd: skipped, $tool is missing (scripts/install-deps.sh unpacks gpsd and chronyd)"
      return
    }
  done
  quor_sandbox
  local dir=$SANDBOX/reference link=$SANDBOX/gps0
  mkdir -p "$dir" && chmod 700 "$dir"
  build_serial_shim "$dir/serial.so" || { echo "idle_cpu gpsd+chronyd: skipped, the preload library did not build"; return; }
  quor_gpssim "$link" "$RECEIVER"
  cat >"$dir/chrony.conf" <<CONF
# The Jupiter's sentences name the second before the pulse and come about
# 0.2 s after it.
refclock SHM 0 refid GPS offset 1.2 delay 0.2
port 0
cmdport 0
bindcmdaddress $dir/chronyd.sock
pidfile $dir/chronyd.pid
driftfile $dir/drift
dumpdir $dir
ntsdumpdir $dir
CONF
  # No D-Bus: gpsd would announce each fix on the system bus.
  capsh --drop=cap_sys_time -- -c "exec env QUOR_BENCH_SERIAL=$(printf %q "$link") \
    LD_PRELOAD=$(printf %q "$dir/serial.so") DBUS_SYSTEM_BUS_ADDRESS=unix:path=$(printf %q "$dir/no-bus") \
    gpsd -N -n -b $(printf %q "$link")" >"$dir/gpsd.out" 2>&1 &
  local gpsd_pid=$!
  PIDS+=("$gpsd_pid")
  capsh --drop=cap_sys_time -- -c "exec chronyd -x -d -u root -f $(printf %q "$dir/chrony.conf")" \
    >"$dir/chronyd.out" 2>&1 &
  local chronyd_pid=$!
  PIDS+=("$chronyd_pid")
  if ! wait_for_open "$gpsd_pid" "$link"; then
    echo "idle_cpu gpsd+chronyd: gpsd did not open gpssim's pseudo-terminal"
    cat "$dir/gpsd.out"
    return
  fi
  # As Quor's runs start once data have come: a few seconds of sentences first.
  sleep 3
  measure "gpsd:$gpsd_pid" "chronyd:$chronyd_pid"
  # That gpsd really fed chronyd: the samples chronyd holds from the SHM clock.
  local stats
  stats=$(chronyc -h "$dir/chronyd.sock" -n -c sourcestats 2>&1 | awk -F, '$1 == "GPS" { print $2 }')
  if [ -n "$stats" ] && [ "$stats" -gt 0 ]; then
    echo "idle_cpu gpsd+chronyd: samples chronyd holds from gpsd's SHM clock: $stats"
  else
    echo "idle_cpu gpsd+chronyd: chronyd got no samples from gpsd (${stats:-no answer}): the pair did less than its job"
  fi
}

case $what in
  window) run_quor window --connect ;;
  headless) run_quor headless --headless ;;
  reference) run_reference ;;
esac
