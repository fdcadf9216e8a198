#!/usr/bin/env bash
# quor's command line is read before any window system: with no display
# (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset), and with one, a bad
# command line is one line on stderr and status 2; --help (wrapped within 79
# columns, no word cut), --version, --status and --wait-sync work; the window without a
# display is refused with a line, never Qt's abort.
set -u
QUOR=$(realpath "$1")
SOURCE=$(realpath "$3")
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$SOURCE/scripts/without-clock-right.sh"
tmp=$(mktemp -d /tmp/quor-cli.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE
mkdir -m 0700 "$tmp/run" "$tmp/config"
export XDG_RUNTIME_DIR=$tmp/run XDG_CONFIG_HOME=$tmp/config

# Runs quor with the arguments; its status in $rc, its output in $tmp/out and $tmp/err.
run() {
  without_clock_right timeout 10 "$QUOR" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
  rc=$?
}
one_line_error() {
  [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "$*: stderr is not one line: $(cat "$tmp/err")"
  [ ! -s "$tmp/out" ] || fail "$*: wrote to stdout"
}

for display in none offscreen; do
  [ "$display" = offscreen ] && export QT_QPA_PLATFORM=offscreen
  # arguments | text expected in the error line
  cases=(
    "--bogus|Unknown option 'bogus'"
    "--headles|Unknown option 'headles'"
    "--headless --bogus|bogus"
    "--help --bogus|bogus"
    "extra|Unexpected argument 'extra'"
    "--json|--json goes with --status"
    "--headless --status|Only one of"
    "--wait-sync --timeout x|needs a number"
    "-platform|Missing value"
  )
  for c in "${cases[@]}"; do
    IFS='|' read -r args want <<<"$c"
    # shellcheck disable=SC2086
    run $args
    [ "$rc" -eq 2 ] || fail "$args ($display): status $rc, not 2: $(cat "$tmp/err")"
    one_line_error "$args ($display)"
    grep -qF -- "$want" "$tmp/err" || fail "$args ($display): '$want' not in: $(cat "$tmp/err")"
    grep -qF "quor --help" "$tmp/err" || fail "$args ($display): no hint at --help"
  done
done
unset QT_QPA_PLATFORM

run --help
[ "$rc" -eq 0 ] && [ ! -s "$tmp/err" ] || fail "--help: status $rc, stderr $(cat "$tmp/err")"
head -n 1 "$tmp/out" | grep -qx "Usage: quor \[options\]" || fail "--help: $(head -n 1 "$tmp/out")"
widest=$(LC_ALL=C.UTF-8 wc -L <"$tmp/out")
[ "$widest" -le 79 ] || fail "--help: a line of $widest columns"
for option in --help --version --connect --headless --status --json --sources --wait-sync "--timeout <S>" "--within <MS>"; do
  grep -q -- "^  .*$option" "$tmp/out" || fail "--help does not list $option"
done
for word in SIGTERM SIGINT SIGHUP Stratum JSON; do
  grep -q "$word" "$tmp/out" || fail "--help cuts $word"
done

run --version
[ "$rc" -eq 0 ] && grep -qx "quor [0-9.]*" "$tmp/out" || fail "--version: status $rc: $(cat "$tmp/out" "$tmp/err")"

run --status
[ "$rc" -eq 1 ] || fail "--status with no Quor running: status $rc, not 1"
one_line_error "--status"
grep -qF "no Quor is running" "$tmp/err" || fail "--status: $(cat "$tmp/err")"

run --wait-sync --timeout 0
[ "$rc" -eq 1 ] || fail "--wait-sync with no Quor running: status $rc, not 1: $(cat "$tmp/err")"

run
[ "$rc" -eq 1 ] || fail "the window without a display: status $rc, not 1: $(cat "$tmp/err")"
one_line_error "the window without a display"
grep -qF -- "--headless" "$tmp/err" || fail "the window without a display: $(cat "$tmp/err")"
echo "quor cli: ok"
