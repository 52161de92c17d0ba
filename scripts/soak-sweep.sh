#!/usr/bin/env bash
# The whole-game soak over a range of seeds, several at a time, in a RelWithDebInfo build.
# usage: KT_SOAK_SEEDS=1-200 bash scripts/soak-sweep.sh
#   KT_SOAK_SEEDS  seeds: numbers and ranges, comma-separated (1-200, 5150,6174,100024-100231)
#   KT_SOAK_MS     virtual ms a seed (3000000 unless given)
#   KT_SOAK_JOBS   seeds at a time (3 unless given)
#   KT_SOAK_BUILD  the build folder (build-rel); configured when missing, its test_e2e and sample
#                  data tool built
# Prints one line a seed as it ends, then the failing seeds with the state their soak printed;
# each seed's whole output is kept in <build>/soak-sweep/seed-N.log. Exits 1 when a seed failed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seeds_text=${KT_SOAK_SEEDS:?"KT_SOAK_SEEDS, e.g. 1-200"}
ms=${KT_SOAK_MS:-3000000}
jobs=${KT_SOAK_JOBS:-3}
build=${KT_SOAK_BUILD:-$here/build-rel}
case "$build" in /*) ;; *) build="$here/$build" ;; esac

seeds=()
IFS=',' read -r -a parts <<< "$seeds_text"
for part in "${parts[@]}"; do
  part=${part// /}
  if [[ "$part" =~ ^([0-9]+)-([0-9]+)$ ]]; then
    for ((s = BASH_REMATCH[1]; s <= BASH_REMATCH[2]; ++s)); do seeds+=("$s"); done
  elif [[ "$part" =~ ^[0-9]+$ ]]; then
    seeds+=("$part")
  elif [ -n "$part" ]; then
    echo "soak-sweep: not a seed or a range of seeds: $part" >&2
    exit 2
  fi
done
[ ${#seeds[@]} -gt 0 ] || { echo "soak-sweep: no seeds in KT_SOAK_SEEDS" >&2; exit 2; }

if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" > /dev/null
fi
cmake --build "$build" --target test_e2e make_sample_data > /dev/null

logs="$build/soak-sweep"
mkdir -p "$logs"
started=$SECONDS

# One seed: its log, and a line with its verdict.
run_seed() {
  local seed=$1 log="$logs/seed-$1.log" status=0
  (cd "$build" && KT_SOAK_SEED="$seed" KT_SOAK_MS="$ms" KT_BACKEND=headless KT_MESSAGE_BOXES=log \
    ./test_e2e --gtest_filter='*RandomInputOverTheWholeGame*' > "$log" 2>&1) || status=$?
  if [ "$status" -eq 0 ]; then
    echo "seed $seed: passed"
  else
    echo "seed $seed: FAILED (exit $status)"
  fi
}
export -f run_seed
export build logs ms

printf '%s\n' "${seeds[@]}" | xargs -P "$jobs" -I{} bash -c 'run_seed {}'

failed=()
for seed in "${seeds[@]}"; do
  log="$logs/seed-$seed.log"
  grep -q '^\[  PASSED  \] 1 test' "$log" 2> /dev/null || failed+=("$seed")
done
echo "soak-sweep: ${#seeds[@]} seeds of $ms virtual ms in $((SECONDS - started)) s, ${#failed[@]} failed"
for seed in "${failed[@]}"; do
  log="$logs/seed-$seed.log"
  echo "seed $seed ($log):"
  # The soak's own lines on a failure (seed, time, state, menus), or the end of the log.
  if grep -q -e '^soak: FAILED' -e '^soak: died' -e 'never ran, seed' "$log"; then
    grep -A3 -e '^soak: FAILED' -e '^soak: died' -e 'never ran, seed' "$log" | sed 's/^/  /'
  else
    tail -n 5 "$log" | sed 's/^/  /'
  fi
done
[ ${#failed[@]} -eq 0 ]
