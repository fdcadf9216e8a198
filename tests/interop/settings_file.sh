#!/usr/bin/env bash
# A settings file quor cannot read: the headless service says which file and
# why on stderr and ends with status 1 before it serves anything; the window
# starts on the defaults and says so on stderr. Names and values it does not
# take are told by name on stderr. In a network namespace of its own, with no
# display for the headless runs.
set -u
QUOR=$(realpath "$1")
. "$(dirname "$0")/lib.bash"

quor_own_netns -- "$@"
quor_sandbox
conf=$XDG_CONFIG_HOME/Quor.conf

# Runs quor --headless without a display; its status in $rc, stderr in $SANDBOX/err.
headless() {
  (cd "$QDIR/cwd" && env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY \
    timeout 10 capsh --drop=cap_sys_time -- -c "exec '$QUOR' --headless") >/dev/null 2>"$SANDBOX/err"
  rc=$?
}

# how the file is made | what stderr must say
cases=(
  "mkdir '$conf'|ファイルでなくディレクトリです"
  "printf '[General]\nPort=0\nReceiver 4\n' >'$conf'|3行目: 「名前=値」の形ではありません"
  "printf '[General\nPort=0\n' >'$conf'|1行目: 「]」がありません"
)
for c in "${cases[@]}"; do
  IFS='|' read -r make want <<<"$c"
  rm -rf "$conf"
  eval "$make"
  headless
  [ "$rc" -eq 1 ] || fail "$want: status $rc, not 1: $(cat "$SANDBOX/err")"
  [ "$(wc -l <"$SANDBOX/err")" -eq 1 ] || fail "$want: not one line: $(cat "$SANDBOX/err")"
  grep -qF "設定ファイル $conf の読み込みに失敗しました($want)" "$SANDBOX/err" \
    || fail "stderr lacks the file and '$want': $(cat "$SANDBOX/err")"
  grep -qF "status 1" "$SANDBOX/err" || fail "$want: the end is not told"
done

# Told by name, and the run goes on (here to its missing receiver port).
rm -rf "$conf"
printf '[General]\nPort=0\nProt=1\nTimeZone=20\n' >"$conf"
headless
grep -qF "設定の不明な項目を無視しました: Prot" "$SANDBOX/err" || fail "unknown name: $(cat "$SANDBOX/err")"
grep -qF "設定の範囲外の値を無視しました: TimeZone=20 (-13..13)" "$SANDBOX/err" \
  || fail "out-of-range value: $(cat "$SANDBOX/err")"
grep -qF "Quor運用開始" "$SANDBOX/err" || fail "the service did not start: $(cat "$SANDBOX/err")"

# The window starts on defaults and says why on stderr.
printf '[General]\nPort 4\n' >"$conf"
quor_start
for ((i = 0; i < 100; i++)); do grep -qF "既定の設定で動作します" "$QDIR/quor.out" && break; sleep 0.1; done
grep -qF "設定ファイル $conf の読み込みに失敗しました(2行目: 「名前=値」の形ではありません)" "$QDIR/quor.out" \
  || fail "the window does not name the file: $(cat "$QDIR/quor.out")"
grep -qF "既定の設定で動作します" "$QDIR/quor.out" || fail "the window does not say it runs on defaults"
sleep 0.5
kill -0 "$QUOR_PID" 2>/dev/null || fail "the window did not keep running: $(cat "$QDIR/quor.out")"
echo "settings file: ok"
