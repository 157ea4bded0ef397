#!/usr/bin/env bash
# Proves the sync simulation: plants each old fault of tests/library/simulation/plants/*.patch,
# one at a time, in a scratch copy of this checkout (HEAD with the working tree's changes),
# builds the simulation there and runs the seeds CI runs, unshortened, and says for each plant how
# many of them failed and after how many schedules the first did. A plant no seed finds fails the
# script.
#
#   scripts/sync_simulation_plants.sh [SCRATCH]
#
# SCRATCH (default: build-plants/) keeps the copy and its build from run to run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch=$(realpath -m "${1:-$root/build-plants}")
# The seeds of CI's run (tests/CMakeLists.txt), and the schedules long runs found, which CI runs too.
read -r first count < <(sed -nE 's/.*COMMAND sync_simulation --first ([0-9]+) --count ([0-9]+).*/\1 \2/p' "$root/tests/CMakeLists.txt")
read -ra found < <(sed -nE 's/.*for seed in ([0-9 ]+); do.*/\1/p' "$root/tests/CMakeLists.txt")

rm -rf "$scratch/source"
mkdir -p "$scratch/source"
git -C "$root" ls-files -z --cached --others --exclude-standard | (cd "$root" && xargs -0 cp --parents -t "$scratch/source")
source="$scratch/source"
export CCACHE_BASEDIR=$source CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
cmake -S "$source" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1" -DKADRILL_APP=OFF >/dev/null

# Without a plant every seed passes, or the counts below would say nothing.
cmake --build "$scratch/build" --target sync_simulation >/dev/null
if ! "$scratch/build/tests/sync_simulation" --first "$first" --count "$count" --unshortened >"$scratch/baseline.log"; then
  cat "$scratch/baseline.log" >&2
  echo "The simulation fails without a plant." >&2
  exit 1
fi

missed=0
for patch in "$root"/tests/library/simulation/plants/*.patch; do
  name=$(basename "$patch" .patch)
  patch -d "$source" -p1 -s -N <"$patch"
  cmake --build "$scratch/build" --target sync_simulation >/dev/null
  started=$SECONDS
  output=$("$scratch/build/tests/sync_simulation" --first "$first" --count "$count" --unshortened || true)
  kept=""
  for seed in "${found[@]}"; do
    if "$scratch/build/tests/sync_simulation" --first "$seed" --count 1 --unshortened >/dev/null 2>&1; then continue; fi
    kept+=" $seed"
  done
  patch -d "$source" -p1 -R -s <"$patch"
  failing=$(grep -c '^seed ' <<<"$output" || true)
  keptText=""
  [ -n "$kept" ] && keptText=", and by the kept schedules of seeds$kept"
  if [ "$failing" -gt 0 ]; then
    firstSeed=$(grep -m1 '^seed ' <<<"$output" | cut -d' ' -f2)
    ended=""
    grep -q ' schedules from seed ' <<<"$output" || ended=", where the run stopped: its work never settled"
    echo "$name: found by $failing of $count schedules, first after $((firstSeed - first + 1))$ended$keptText ($((SECONDS - started)) s)"
    grep -m1 '^seed ' <<<"$output" | sed 's/^/  /'
  elif [ -n "$kept" ]; then
    echo "$name: found by none of $count schedules$keptText ($((SECONDS - started)) s)"
  else
    echo "$name: NOT FOUND in $count schedules nor in the kept ones"
    missed=1
  fi
done
exit $missed
