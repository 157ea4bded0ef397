#!/usr/bin/env bash
# Runs the sync simulation (tests/library/simulation/sync_simulation.cpp) over as many seeds as
# the time allows: from FIRST on, until SECONDS have passed, one process per core given, each on
# its own range of seeds. A seed that fails prints its schedule shortened to the fewest steps that
# still fail; the run's summary says how many schedules ran and how many failed.
#
#   scripts/sync_simulation.sh SECONDS [FIRST] [PROCESSES]
#
# The program is $SYNC_SIMULATION if set, else build/tests/sync_simulation. FIRST defaults to 1000
# (past the seeds CI runs), PROCESSES to 2.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "Usage: scripts/sync_simulation.sh SECONDS [FIRST] [PROCESSES]" >&2
  exit 64
fi
seconds=$1
first=${2:-1000}
processes=${3:-2}
program=${SYNC_SIMULATION:-$root/build/tests/sync_simulation}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Each process takes seeds a billion apart from the next: no two ever run the same seed.
pids=()
for ((p = 0; p < processes; ++p)); do
  "$program" --first $((first + p * 1000000000)) --seconds "$seconds" >"$logs/$p.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
ran=0 failed=0
for ((p = 0; p < processes; ++p)); do
  grep -v ' schedules from seed ' "$logs/$p.log" || true
  summary=$(grep ' schedules from seed ' "$logs/$p.log" | tail -n 1)
  ran=$((ran + $(echo "$summary" | cut -d' ' -f1)))
  failed=$((failed + $(echo "$summary" | sed -E 's/.*, ([0-9]+) failed.*/\1/')))
done
echo "$ran schedules in $seconds s on $processes processes, $failed failed"
exit $status
