#!/usr/bin/env bash
# The capture table, part 2: receivers with unusual sentences or labels, and
# a receiver that reports its time without a fix (beidou-bd's first five
# seconds, looped), which must not be served at stratum 1. See
# capture_table.bash. beidou-bd has a fix only half of each 10 s round: under
# the Jupiter default Quor learns it more slowly.
set -u
. "$(dirname "$0")/capture_table.bash"
nofix=$(mktemp /tmp/quor-nofix.XXXXXX)
TABLE_TEMP+=("$nofix")
awk '/^\$PSRFEPE,074155/ {exit} {print}' "$3/tests/data/captures/beidou-bd.log" >"$nofix"
capture_table "$@" -- \
  "beidou-bd beidou-bd.log 9600 yes new,jupiter learn=60" \
  "ericsson-gru04 ericsson-gru04-02-70sec.log 9600 yes new,jupiter" \
  "st-teseo-liv4f st-teseo-liv4f.log 38400 yes new,jupiter" \
  "firefly-II firefly-II.log 4800 yes new,jupiter" \
  "meinberg-gps164 meinberg-gps164.log 19200 yes new,jupiter" \
  "humminbird-M37 humminbird-M37.log 4800 yes new,jupiter" \
  "furuno-gt88 furuno_gl_ga.log 19200 yes new,jupiter" \
  "beidou-bd-nofix $nofix 9600 no new"
