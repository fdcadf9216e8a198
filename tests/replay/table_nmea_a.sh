#!/usr/bin/env bash
# The capture table, part 1: modern receivers at their own baud rates (bytes
# per second checked against each capture: the smallest common rate that
# carries every cycle before the next, or the rate the capture names), and
# gpssim's own multi-GNSS model. One row more replays bu353s4 with each
# burst labelled with the second before (--label-offset -1), the convention
# of the Jupiter default: there the settings match the receiver. telit-he910
# sends 37 s without a time before its first fix. gpssim's modem model labels
# its fixes from 10 ms after the second to 20 ms before it. See
# capture_table.bash.
set -u
. "$(dirname "$0")/capture_table.bash"
capture_table "$@" -- \
  "bu353s4 bu353s4.log 4800 yes new,jupiter" \
  "ublox-neo-m9n ublox-neo-m9n-nmea.log 19200 yes new,jupiter" \
  "ublox-zed-f9t ublox-zed-f9t-ubx_nmea_l5.log 115200 yes new,jupiter" \
  "quectel-l76k quectel-l76k-nmea.log 115200 yes new,jupiter" \
  "nmea-rtk nmea-rtk.log 38400 yes new,jupiter" \
  "telit-he910 telit-he910.log 9600 yes new,jupiter reach=55" \
  "mr-350p mr-350p.log 4800 yes new,jupiter" \
  "bu353s4-labels-1 bu353s4.log 4800 yes jupiter --label-offset -1" \
  "gnss-model model:gnss 4800 yes new" \
  "modem-model model:modem 38400 yes new,usb"
