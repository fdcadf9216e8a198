#!/bin/bash
# Runs as the test guest's first process, on the host's root under a tmpfs
# overlay: mounts what a system has, brings up the network (10.78.0.2 on
# the tap of the host side's namespace), starts a chronyd that serves the
# guest's own clock on port 1123 and never adjusts it (the host measures
# the clock through it), and answers commands on TCP port 5555
# (guest_agent.sh). It reaps the orphans a first process inherits.
src=$(cd "$(dirname "$0")/../.." && pwd)
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mkdir -p /dev/pts /dev/shm
mount -t devpts -o newinstance,ptmxmode=666 devpts /dev/pts
# Fresh scratch folders, except one that holds this checkout (a clone in
# /tmp, say): the guest runs its files from there, and the overlay already
# takes what the guest writes.
for d in /run /tmp /dev/shm /var/tmp /root; do
  case "$src/" in "$d"/*) continue ;; esac
  mount -t tmpfs tmpfs "$d"
done
# /usr/local/sbin holds the initramfs's busybox.
export PATH=/usr/local/sbin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
hostname quor-vm
ip link set lo up
ip link set eth0 up
ip addr add 10.78.0.2/24 dev eth0

mkdir -p /run/vm-chrony
cat >/run/vm-chrony/chrony.conf <<CONF
local stratum 10
allow
port 1123
cmdport 0
bindcmdaddress /
pidfile /run/vm-chrony/chronyd.pid
CONF
"$src/.tools/bin/chronyd" -x -u root -f /run/vm-chrony/chrony.conf

export VM_SOURCE=$src
busybox nc -ll -p 5555 -e "$src/tests/vm/guest_agent.sh" &
echo "vm: ready"
while true; do
  wait
  sleep 1
done
