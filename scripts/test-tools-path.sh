# Sourced by the scripts that run tests and benchmarks: puts the test peers
# unpacked by install-deps.sh (chronyd, gpsd) on PATH.
PATH="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.tools/bin:$PATH"
export PATH
