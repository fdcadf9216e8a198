# The capture table: each row replays a capture (or plays a gpssim model)
# into `quor --headless` with one settings row, in a network namespace of its
# own, all rows of a part at once (see replay_row.bash). Sourced by the
# parts, which call:
#   capture_table "$@" -- "NAME SOURCE BAUD FIX ROWS [GPSSIM OPTION...]" ...
# NAME a short name, SOURCE a capture in tests/data/captures (or model:KIND),
# BAUD the line's rate, FIX yes/no, ROWS "new", "jupiter", "usb" or several
# joined by commas;
# further words are options for gpssim, except "learn=SECONDS": how long the
# Jupiter default row is watched after "受信中" while Quor learns the
# receiver's second and delay (default 25), "watch=SECONDS": how long the
# other rows are watched (default 10), and "reach=SECONDS": how long the
# row waits for "受信中" (20 s), for a capture that starts without a fix.
# Prints the table (capture, row, reached, offset, step attempted, strata
# seen, verdict) and fails when a row fails. SOURCE may also be a path of
# its own (starting with /); temporary files put in TABLE_TEMP are removed
# at the end. At most QUOR_TABLE_JOBS rows (6) run at once: a row's gpssim
# and Quor wake for each byte on the line, and a loaded machine would delay
# the bytes that the rows measure.

TABLE_TEMP=()
trap 'rm -rf "${TABLE_TEMP[@]}"' EXIT

capture_table() {
  local quor gpssim shim captures
  quor=$(realpath "$1")
  gpssim=$2/tools/gpssim/gpssim
  captures=$3/tests/data/captures
  shim=$(realpath "$4")
  shift 4
  [ "${1:-}" = -- ] && shift
  unshare --net true 2>/dev/null || { echo "skipped: cannot make a network namespace here"; exit 0; }
  local tool
  for tool in sntp capsh python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 0; }
  done
  [ -x "$gpssim" ] || { echo "skipped: gpssim is not built"; exit 0; }
  [ -f "$shim" ] || { echo "FAIL: the kernel clock shim is not built" >&2; exit 1; }

  local dir
  dir=$(mktemp -d /tmp/quor-table.XXXXXX)
  TABLE_TEMP+=("$dir")
  local row name source baud fix rows extra r pids=()
  for row in "$@"; do
    read -r name source baud fix rows extra <<<"$row"
    [[ $source == model:* || $source == /* ]] || source=$captures/$source
    local reach=20 learn=25 watch=10 options=() word
    for word in $extra; do
      case $word in
        reach=*) reach=${word#reach=} ;;
        learn=*) learn=${word#learn=} ;;
        watch=*) watch=${word#watch=} ;;
        *) options+=("$word") ;;
      esac
    done
    for r in ${rows//,/ }; do
      while [ "$(jobs -rp | wc -l)" -ge "${QUOR_TABLE_JOBS:-6}" ]; do wait -n; done
      QUOR_TABLE_REACH=$reach QUOR_TABLE_WATCH=$watch QUOR_TABLE_WATCH_LEARN=$learn unshare --net -- bash "$(dirname "${BASH_SOURCE[0]}")/replay_row.bash" \
        "$quor" "$gpssim" "$shim" "$dir" "$name" "$r" "$source" "$baud" "$fix" "${options[@]}" &
      pids+=($!)
    done
  done
  local p
  for p in "${pids[@]}"; do wait "$p"; done

  local failed=0 line result
  printf '%-30s %-8s %-8s %10s %-6s %-8s %s\n' capture row reached "offset ms" step stratum verdict
  for row in "$@"; do
    read -r name source baud fix rows extra <<<"$row"
    for r in ${rows//,/ }; do
      result=$dir/$name.$r.result
      if [ -s "$result" ]; then line=$(cat "$result"); else line="$name|$r|-|-|-|-|FAIL: the row gave no result"; fi
      IFS='|' read -r name r reached offset step strata verdict <<<"$line"
      printf '%-30s %-8s %-8s %10s %-6s %-8s %s\n' "$name" "$r" "$reached" "$offset" "$step" "$strata" "$verdict"
      [ "$verdict" = ok ] || failed=$((failed + 1))
    done
  done
  # What the failing rows said last, to see why.
  for row in "$@"; do
    read -r name source baud fix rows extra <<<"$row"
    for r in ${rows//,/ }; do
      grep -q '|ok$' "$dir/$name.$r.result" 2>/dev/null && continue
      echo "--- $name $r: the last lines on stderr"
      tail -n 4 "$dir/$name.$r/stderr" 2>/dev/null
      [ -s "$dir/$name.$r/gpssim.out" ] && sed 's/^/gpssim: /' "$dir/$name.$r/gpssim.out" | grep -v '^gpssim: /dev/pts'
    done
  done
  [ "$failed" -eq 0 ] || { echo "FAIL: $failed rows failed" >&2; exit 1; }
  echo "capture table: ok"
}
