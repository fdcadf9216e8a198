#!/usr/bin/env bash
# The capture table as USB receivers deliver it, part 3: the older
# receivers of table_nmea_c written at 115200 Bd while Quor keeps its
# default speed (see table_usb_a.sh and capture_table.bash).
set -u
. "$(dirname "$0")/capture_table.bash"
capture_table "$@" -- \
  "garmin17n garmin17n.log 9600 yes usb" \
  "garmin38 garmin38.log 4800 yes usb watch=25" \
  "garmin48 garmin48.log 9600 yes usb watch=25" \
  "tn204 tn204.log 4800 yes usb" \
  "hp58534a hp58534a.log 4800 yes usb" \
  "saab-r4 saab-r4.log 9600 yes usb"
