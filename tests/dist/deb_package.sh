#!/usr/bin/env bash
# `cpack -G DEB` makes quor_<version>_<arch>.deb with the program, its tools
# and files, the computed dependencies and no relation that would take
# another time service away; lintian finds no error in it and no warning
# beyond the accepted ones; installed into a scratch root (dpkg --root, never
# this machine's root) its scripts make the user quor and leave the service
# disabled, and a purge takes away what the package and the service made.
set -u
QUOR=$1
BUILD=$(realpath "$2")
SRC=$(realpath "$3")
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg lintian fakeroot; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 0; }
done
[ -f "$BUILD/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $BUILD"

# Lintian warnings accepted, as "tag" or "tag detail" (none so far).
accepted_warnings=()

tmp=$(mktemp -d /tmp/quor-deb.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
# As root, lintian and the scratch install (under fakeroot) run as the user
# nobody: a script that wrote outside the scratch root would fail, not change
# the machine.
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$tmp"
  mkdir "$tmp/user" && chown nobody:nogroup "$tmp/user"
  unprivileged() { HOME=$tmp/user TMPDIR=$tmp/user setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
else
  mkdir "$tmp/user"
  unprivileged() { HOME=$tmp/user TMPDIR=$tmp/user "$@"; }
fi

version=$("$QUOR" --version | sed -n 's/^quor //p')
arch=$(dpkg --print-architecture)
(cd "$BUILD" && cpack -G DEB -B "$tmp/pkg") >"$tmp/cpack.out" 2>&1 || { cat "$tmp/cpack.out"; fail "cpack"; }
deb=$tmp/pkg/quor_${version}_${arch}.deb
[ -f "$deb" ] || { ls "$tmp/pkg"; fail "no $(basename "$deb")"; }
chmod 644 "$deb"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
for c in "Package|quor" "Version|$version" "Architecture|$arch" "Section|net" "Priority|optional"; do
  IFS='|' read -r name want <<<"$c"
  [ "$(field "$name")" = "$want" ] || fail "$name: '$(field "$name")', not '$want'"
done
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "Maintainer or Description empty"
# Computed from the programs' libraries, besides adduser.
depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in adduser libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6network6 libqt6charts6 libssl3; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
# Any of these would let apt remove chrony, ntp or systemd-timesyncd.
for name in Conflicts Replaces Breaks Provides Pre-Depends; do
  [ -z "$(field "$name")" ] || fail "control has $name: $(field "$name")"
done

# Contents: exactly these files, owned by root, with Debian's modes.
expected="-rwxr-xr-x /usr/bin/gpssim
-rwxr-xr-x /usr/bin/quor
-rwxr-xr-x /usr/bin/quor-decode
-rw-r--r-- /usr/lib/systemd/system/quor.service
-rw-r--r-- /usr/lib/sysusers.d/quor.conf
-rw-r--r-- /usr/share/applications/quor.desktop
-rw-r--r-- /usr/share/doc/quor/changelog.gz
-rw-r--r-- /usr/share/doc/quor/copyright
-rw-r--r-- /usr/share/doc/quor/examples/60-quor-gps.rules
-rw-r--r-- /usr/share/icons/hicolor/scalable/apps/quor.svg
-rw-r--r-- /usr/share/man/man1/gpssim.1.gz
-rw-r--r-- /usr/share/man/man1/quor-decode.1.gz
-rw-r--r-- /usr/share/man/man1/quor.1.gz"
dpkg-deb -c "$deb" >"$tmp/contents" || fail "dpkg-deb -c"
got=$(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $1, $6 }' "$tmp/contents" | LC_ALL=C sort -k2,2)
[ "$got" = "$expected" ] || { diff <(echo "$expected") <(echo "$got"); fail "package contents differ"; }
awk '$2 != "root/root" { exit 1 }' "$tmp/contents" || fail "a file not owned by root"
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { exit 1 }' "$tmp/contents" || fail "a folder not 0755"

dpkg-deb -x "$deb" "$tmp/x" || fail "dpkg-deb -x"
grep -qx "ExecStart=/usr/bin/quor --headless" "$tmp/x/usr/lib/systemd/system/quor.service" \
  || fail "unit: $(grep ExecStart "$tmp/x/usr/lib/systemd/system/quor.service")"
[ "$("$tmp/x/usr/bin/quor" --version)" = "quor $version" ] || fail "packaged quor --version"
for page in quor gpssim quor-decode; do
  gzip -dc "$tmp/x/usr/share/man/man1/$page.1.gz" | grep -q '^\.SH' || fail "$page.1.gz"
done
cmp -s "$tmp/x/usr/lib/sysusers.d/quor.conf" "$SRC/dist/quor-sysusers.conf" || fail "sysusers file"

# Maintainer scripts: executable, and none enables or starts the service.
dpkg-deb -e "$deb" "$tmp/control" || fail "dpkg-deb -e"
for script in postinst prerm postrm; do
  [ -x "$tmp/control/$script" ] || fail "$script missing or not executable"
  sh -n "$tmp/control/$script" || fail "$script: shell syntax"
done
if grep -v '^[[:space:]]*#' "$tmp/control/postinst" | grep -E \
  'deb-systemd-helper +(enable|reenable|unmask)|systemctl.* (enable|start|restart)|deb-systemd-invoke +(start|restart)'; then
  fail "postinst enables or starts the service"
fi

# Lintian: no error, and only the accepted warnings.
unprivileged lintian "$deb" >"$tmp/lintian.out" 2>&1
cat "$tmp/lintian.out"
grep -q '^E: ' "$tmp/lintian.out" && fail "lintian errors"
while read -r _ _ tag detail; do
  ok=""
  for a in "${accepted_warnings[@]}"; do
    [ "$a" = "$tag" ] || [ "$a" = "$tag $detail" ] && ok=1
  done
  [ -n "$ok" ] || fail "lintian warning not accepted: $tag $detail"
done < <(grep '^W: ' "$tmp/lintian.out")

# Scratch root: dpkg's database and the files there only; the scripts run
# outside a chroot with DPKG_ROOT set, as they would for any other root.
root=$tmp/user/root
host_state=$(dpkg-query -W -f='${Status}' quor 2>&1)
unprivileged mkdir -p "$root/etc" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/var/log"
unprivileged touch "$root/var/lib/dpkg/status"
sdpkg() {
  unprivileged fakeroot dpkg --root="$root" --log="$tmp/user/dpkg.log" \
    --force-script-chrootless --force-depends "$@" >>"$tmp/user/dpkg.out" 2>&1 \
    || { cat "$tmp/user/dpkg.out"; fail "dpkg $*"; }
}
sdpkg -i "$deb"
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' quor)" = "install ok installed" ] \
  || fail "not installed in the scratch root"
while read -r _ path; do
  [ -f "$root$path" ] || fail "$path not installed"
done <<<"$expected"
grep -Eq '^quor:x:[0-9]+:[0-9]+:[^:]*:[^:]*:/usr/sbin/nologin$' "$root/etc/passwd" \
  || fail "no user quor: $(cat "$root/etc/passwd" 2>&1)"
grep -q '^quor:x:' "$root/etc/group" || fail "no group quor"
# Disabled: no link of an enable, only the record that lets a purge find one.
[ -z "$(find "$root/etc" -name 'quor.service')" ] || fail "the service was enabled"
[ -f "$root/var/lib/systemd/deb-systemd-helper-enabled/quor.service.dsh-also" ] \
  || fail "the unit's state was not recorded"

# A reinstall (an upgrade's path through the scripts), then a purge, after
# the service has written its log folder and been enabled by hand.
sdpkg -i "$deb"
unprivileged mkdir -p "$root/var/log/quor" "$root/etc/systemd/system/multi-user.target.wants"
unprivileged ln -s /usr/lib/systemd/system/quor.service "$root/etc/systemd/system/multi-user.target.wants/quor.service"
sdpkg --purge quor
[ -z "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' quor 2>/dev/null)" ] \
  || fail "still known after the purge"
[ -z "$(find "$root/usr" ! -type d 2>/dev/null)" ] || fail "files left: $(find "$root/usr" ! -type d)"
[ ! -e "$root/var/log/quor" ] || fail "/var/log/quor left after the purge"
[ ! -L "$root/etc/systemd/system/multi-user.target.wants/quor.service" ] || fail "enable link left after the purge"
grep -q '^quor:' "$root/etc/passwd" || fail "the user quor was removed"

[ "$(dpkg-query -W -f='${Status}' quor 2>&1)" = "$host_state" ] || fail "this machine's dpkg database changed"
echo "deb package: ok ($(basename "$deb"))"
