#!/bin/bash
# One command from the host side (guest_setup.sh runs this for each TCP
# connection): reads a line, the command in base64, runs it with bash, sends
# back what it printed and then "##rc=" with its exit status. A command that
# leaves something running gives it other standard streams, or the
# connection stays open.
IFS= read -r line
bash -c "$(printf '%s' "$line" | base64 -d)" 2>&1 </dev/null
echo "##rc=$?"
