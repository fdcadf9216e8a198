#!/usr/bin/env bash
# The capture table as USB receivers deliver it, part 2: the receivers of
# table_nmea_b written at 115200 Bd while Quor keeps its default speed (see
# table_usb_a.sh and capture_table.bash).
set -u
. "$(dirname "$0")/capture_table.bash"
capture_table "$@" -- \
  "beidou-bd beidou-bd.log 9600 yes usb" \
  "ericsson-gru04 ericsson-gru04-02-70sec.log 9600 yes usb" \
  "st-teseo-liv4f st-teseo-liv4f.log 38400 yes usb" \
  "firefly-II firefly-II.log 4800 yes usb" \
  "meinberg-gps164 meinberg-gps164.log 19200 yes usb" \
  "humminbird-M37 humminbird-M37.log 4800 yes usb" \
  "furuno-gt88 furuno_gl_ga.log 19200 yes usb"
