#!/usr/bin/env bash
# The capture table, part 3: the older receivers (Garmin and alike, HP,
# Saab). garmin38 labels every other second and garmin48 falls silent for
# 15 s a round: under the Jupiter default Quor needs longer to learn them.
# See capture_table.bash.
set -u
. "$(dirname "$0")/capture_table.bash"
capture_table "$@" -- \
  "garmin17n garmin17n.log 9600 yes new,jupiter" \
  "garmin38 garmin38.log 4800 yes new,jupiter watch=25 learn=50" \
  "garmin48 garmin48.log 9600 yes new,jupiter watch=25 learn=60" \
  "tn204 tn204.log 4800 yes new,jupiter" \
  "hp58534a hp58534a.log 4800 yes new,jupiter" \
  "saab-r4 saab-r4.log 9600 yes new,jupiter"
