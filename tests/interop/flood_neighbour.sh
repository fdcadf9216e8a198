#!/usr/bin/env bash
# One address floods the server while its neighbour in the same /24 asks,
# across a veth pair between two network namespaces of the test's own:
# 10.77.0.3 sends 20000 requests a second (FLOOD_RATE; 0: as fast as it
# can) and 10.77.0.2 asks 40 times, 20 a second. The neighbour must be
# answered by Quor as chronyd (the same flood, the same neighbour) answers
# it: the flooding address is limited, not its whole prefix. Prints the
# counts.
set -u
QUOR=$(realpath "$1")
here=$(dirname "$0")
. "$here/lib.bash"
quor_own_netns chronyd nsenter python3 -- "$@"
quor_sandbox
quor_veth_pair || { echo "skipped: cannot join two namespaces by a veth pair here"; exit 0; }
"${PEER_NS[@]}" ip addr add 10.77.0.3/24 dev q1 || fail "no second address for the flood"
rate=${FLOOD_RATE:-20000}
count=40

# The neighbour's answers under the flood, against whatever serves port 123
# here now.
flood() {
  "${PEER_NS[@]}" python3 "$here/flood_neighbour.py" 10.77.0.1 10.77.0.3 10.77.0.2 "$rate" "$count" 0.05
}
answered() { sed -E 's/^neighbour answered ([0-9]+) of.*/\1/' <<<"$1"; }

# Quor, offline, serving its local clock (stratum 10), so that every answer
# tells the time.
printf '[General]\nServeLocalClock=1\nLogRequests=0\n' >"$XDG_CONFIG_HOME/Quor.conf"
quor_start
for _ in $(seq 100); do [ -n "$(ss -Hlun 'sport = :123')" ] && break; sleep 0.1; done
[ -n "$(ss -Hlun 'sport = :123')" ] || { cat "$QDIR/quor.out"; echo "skipped: Quor did not bind port 123 here"; exit 0; }
quor_out=$(flood)
echo "Quor:    $quor_out"
kill "$QUOR_PID"
wait "$QUOR_PID" 2>/dev/null
for _ in $(seq 50); do [ -z "$(ss -Hlun 'sport = :123')" ] && break; sleep 0.1; done

quor_chrony_server
chrony_out=$(flood)
echo "chronyd: $chrony_out"

[ "$(answered "$quor_out")" -ge "$(answered "$chrony_out")" ] ||
  fail "Quor answered the neighbour less often than chronyd"
[ "$(answered "$quor_out")" -ge $((count - 2)) ] ||
  fail "the flood from one address shut its neighbour out"
echo "flood neighbour: ok"
