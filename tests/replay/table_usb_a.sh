#!/usr/bin/env bash
# The capture table as USB receivers deliver it, part 1: the modern
# receivers of table_nmea_a written at 115200 Bd (a CDC-ACM receiver's bytes
# come at their own pace, faster than any line speed), while Quor keeps its
# default speed and is told nothing but the receiver kind "その他". The
# pseudo-terminal has no line speed, as a CDC-ACM port has none. See
# capture_table.bash.
set -u
. "$(dirname "$0")/capture_table.bash"
capture_table "$@" -- \
  "bu353s4 bu353s4.log 4800 yes usb" \
  "ublox-neo-m9n ublox-neo-m9n-nmea.log 19200 yes usb" \
  "ublox-zed-f9t ublox-zed-f9t-ubx_nmea_l5.log 115200 yes usb" \
  "quectel-l76k quectel-l76k-nmea.log 115200 yes usb" \
  "nmea-rtk nmea-rtk.log 38400 yes usb" \
  "telit-he910 telit-he910.log 9600 yes usb reach=55" \
  "mr-350p mr-350p.log 4800 yes usb"
