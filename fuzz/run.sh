#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS seconds (default 20), seeded from
# the sample data set; the corpus grows in the build folder from run to run. A finding is kept as
# BUILD/findings/<reader>-crash-... and makes the run fail.
# usage: fuzz/run.sh [SECONDS [READER...]]    (KT_FUZZ_BUILD: the build folder, default build-fuzz)
# With readers named (bmp, script, ...) only their targets run. Prints "time: fuzz-build N s"
# (the build, the sample data and the seeds) and "time: fuzz-runs N s".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift $(( $# > 0 ? 1 : 0 ))
readers=("$@")
build=${KT_FUZZ_BUILD:-$here/build-fuzz}
jobs=${KT_FUZZ_JOBS:-$(nproc)}

cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
cmake --build "$build" -j "$jobs" --target fuzzers make_sample_data make_seeds

# The graphics libraries' start-up allocations are not the readers' leaks; fuzzing reports the rest.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
# The script target plays its scripts on a field of this data set.
export KT_FUZZ_SAMPLE="$build/sample"
# The file-based targets write their input as a game file on every run: memory-backed files
# where there are.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

rm -rf "$build/sample" "$build/seeds"
"$build/make_sample_data" "$build/sample"
"$build/make_seeds" "$build/sample" "$build/seeds"
mkdir -p "$build/findings" "$build/logs"
echo "time: fuzz-build $SECONDS s"
started=$SECONDS

# fuzz_one TARGET: one target's run; its row of the table goes to BUILD/logs/READER.row.
fuzz_one() {
  local target=$1 reader=${1##*/fuzz_} corpus log max_len result runs
  corpus="$build/corpus/$reader"
  mkdir -p "$corpus" "$build/seeds/$reader"
  log="$build/logs/$reader.log"
  # Longer inputs only slow the readers down: the largest seed each needs whole.
  case $reader in
    font) max_len=16384 ;;
    settings) max_len=512 ;;
    input_script) max_len=4096 ;;
    items) max_len=65536 ;;
    # The play targets: the tables and one animation.
    spell_play|monster_tech_play) max_len=16384 ;;
    tech_play) max_len=32768 ;;
    *) max_len=32768 ;;
  esac
  result=ok
  # The game's own reports on standard output and error are dropped (-close_fd_mask=3): the
  # fuzzer's and the sanitizers' reports still reach the log.
  if ! (cd "$build/findings" && "$target" -max_total_time="$seconds" -max_len=$max_len -timeout=20 \
        -rss_limit_mb=2560 -print_final_stats=1 -close_fd_mask=3 \
        -artifact_prefix="$build/findings/$reader-" "$corpus" "$build/seeds/$reader") > "$log" 2>&1; then
    result="FINDING (see $log)"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  printf '%-17s %12s %8s  %s\n' "$reader" "${runs:-?}" "$(ls "$corpus" | wc -l)" "$result" \
    > "$build/logs/$reader.row"
}

# Targets run side by side, each for its seconds on a core of its own: no more at once than
# cores, and at most 4 (each may take its memory limit).
at_once=$(( jobs < 4 ? jobs : 4 ))
[ "$at_once" -ge 1 ] || at_once=1
order=()
running=0
for target in "$build"/fuzz_*; do
  [ -x "$target" ] || continue
  reader=${target##*/fuzz_}
  if [ ${#readers[@]} -gt 0 ] && [[ " ${readers[*]} " != *" $reader "* ]]; then continue; fi
  order+=("$reader")
  rm -f "$build/logs/$reader.row"
  if [ "$running" -ge "$at_once" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait

status=0
printf '%-17s %12s %8s  %s\n' reader executions corpus result
for reader in "${order[@]}"; do
  row=$(cat "$build/logs/$reader.row" 2> /dev/null) || row=$(printf '%-17s %12s %8s  %s' "$reader" ? ? "NO RESULT")
  echo "$row"
  [[ "$row" == *" ok" ]] || status=1
done
echo "time: fuzz-runs $((SECONDS - started)) s"
exit $status
