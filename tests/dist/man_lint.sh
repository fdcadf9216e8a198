#!/usr/bin/env bash
# The manual pages pass `mandoc -Tlint` without a remark (style included).
set -u
SOURCE=$(realpath "$3")
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v mandoc >/dev/null || { echo "skipped: mandoc is not installed"; exit 0; }
pages=("$SOURCE"/dist/*.1)
[ -e "${pages[0]}" ] || fail "no manual pages in $SOURCE/dist"
for page in "${pages[@]}"; do
  out=$(mandoc -Tlint -W style "$page" 2>&1)
  rc=$?
  [ "$rc" -eq 0 ] && [ -z "$out" ] || fail "${page##*/}: $out"
done
echo "man lint: ok (${#pages[@]} pages)"
