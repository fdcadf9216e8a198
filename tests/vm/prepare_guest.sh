#!/usr/bin/env bash
# Makes what the test guest boots, in BUILD/vm: Debian's kernel and a static
# busybox (their packages fetched with apt-get download and unpacked here,
# never installed) and an initramfs of that busybox, the modules the guest
# needs and its /init. The emulator, qemu-system-x86, is installed by
# scripts/install-test-deps.sh (scripts/test.sh runs it). Exits 0 when all is
# there, 77 with the reason on standard output when it cannot be had
# (offline, no emulator).
# Usage: prepare_guest.sh BUILD
set -euo pipefail
out=$1/vm
here=$(cd "$(dirname "$0")" && pwd)
cannot() { echo "skipped: $*"; exit 77; }

command -v qemu-system-x86_64 >/dev/null ||
  cannot "no qemu-system-x86_64 (scripts/install-test-deps.sh installs qemu-system-x86)"

# Fetches package $1 into directory $2 unless a .deb of it is there already
# (kept, so that a later run can unpack it again offline); prints the .deb's
# path, or nothing when none can be had.
fetch_deb() {
  local package=$1 dir=$2 deb
  mkdir -p "$dir"
  deb=$(ls "$dir/${package}_"*.deb 2>/dev/null | tail -1 || true)
  if [ -z "$deb" ]; then
    # apt's download sandbox user cannot write here; that warning is expected.
    (cd "$dir" && apt-get download -q "$package" 2>&1 | grep -v 'unsandboxed' >&2) || true
    deb=$(ls "$dir/${package}_"*.deb 2>/dev/null | tail -1 || true)
  fi
  echo "$deb"
}

# busybox-static's busybox runs in the initramfs without a library, and in
# the guest (the initramfs leaves it there) for the commands the test sends.
# Its package is never installed: it conflicts with busybox.
busybox=$out/busybox/root/bin/busybox
if [ ! -x "$busybox" ]; then
  deb=$(fetch_deb busybox-static "$out/busybox")
  [ -n "$deb" ] || cannot "busybox-static could not be fetched (apt-get download busybox-static)"
  rm -rf "$out/busybox/root" && dpkg-deb -x "$deb" "$out/busybox/root"
fi
[ -x "$busybox" ] || cannot "the busybox-static package has no bin/busybox"
LC_ALL=C readelf -l "$busybox" 2>/dev/null | grep -q 'INTERP' && cannot "$busybox is not static"

# The kernel: the package the meta-package linux-image-amd64 names now, its
# .deb kept here so that a later run can unpack it again offline.
# virtio devices, the host's root over 9p with an overlay, and the USB serial
# pair (an ACM gadget on the dummy controller, read as ttyACM; g_serial asks
# for its function, usb_f_acm, by name).
modules=(virtio_pci virtio_net virtio-rng 9pnet_virtio 9p overlay dummy_hcd usb_f_acm g_serial cdc-acm)
mkdir -p "$out/kernel"
package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/{print $2; exit}')
deb=""
[ -z "$package" ] || deb=$(fetch_deb "$package" "$out/kernel")
[ -n "$deb" ] || deb=$(ls "$out/kernel"/linux-image-*.deb 2>/dev/null | tail -1 || true)
[ -n "$deb" ] || cannot "no kernel could be fetched (apt-get download ${package:-linux-image-amd64})"
want="$(basename "$deb") ${modules[*]}"
if [ "$(cat "$out/kernel/current/made-from" 2>/dev/null)" != "$want" ]; then
  work=$(mktemp -d "$out/unpack.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  dpkg-deb -x "$deb" "$work/root"
  version=$(ls "$work/root/lib/modules")
  rm -rf "$out/kernel/new" && mkdir -p "$out/kernel/new/modules"
  cp "$work/root/boot/vmlinuz-$version" "$out/kernel/new/vmlinuz"
  # The modules and what they depend on (the depends= field of each module's
  # .modinfo), listed dependencies first: the load order.
  declare -A listed=()
  order=()
  add() {
    local name=$1 file dep
    file=$(find "$work/root/lib/modules/$version" \( -name "$name.ko" -o -name "${name//_/-}.ko" \) | head -1)
    [ -n "$file" ] || cannot "the kernel $version has no module $name"
    [ -z "${listed[$file]:-}" ] || return 0
    listed[$file]=1
    for dep in $(tr '\0' '\n' <"$file" | sed -n 's/^depends=//p' | tr , ' '); do add "$dep"; done
    order+=("$file")
  }
  for m in "${modules[@]}"; do add "$m"; done
  for f in "${order[@]}"; do
    cp "$f" "$out/kernel/new/modules/"
    basename "$f" >>"$out/kernel/new/modules.load"
  done
  echo "$want" >"$out/kernel/new/made-from"
  rm -rf "$out/kernel/current" && mv "$out/kernel/new" "$out/kernel/current"
  rm -rf "$work"
  # Older downloads go.
  for old in "$out/kernel"/linux-image-*.deb; do [ "$old" = "$deb" ] || rm -f "$old"; done
fi
[ -f "$out/kernel/current/vmlinuz" ] || cannot "no kernel could be fetched (apt-get download ${package:-linux-image-amd64})"

# The initramfs, made again whenever its parts change.
ramfs=$out/ramfs
rm -rf "$ramfs" && mkdir -p "$ramfs"/{bin,dev,proc,sys,lower,upper,newroot,lib/modules}
cp "$busybox" "$ramfs/bin/busybox"
cp "$here/initramfs_init" "$ramfs/init"
chmod 755 "$ramfs/init"
cp "$out/kernel/current/modules/"*.ko "$ramfs/lib/modules/"
cp "$out/kernel/current/modules.load" "$ramfs/modules.load"
(cd "$ramfs" && find . | "$busybox" cpio -o -H newc 2>/dev/null | gzip -1) >"$out/initramfs.new"
mv "$out/initramfs.new" "$out/initramfs.gz"
rm -rf "$ramfs"
cp "$out/kernel/current/vmlinuz" "$out/vmlinuz"
