#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz: clang, libFuzzer, AddressSanitizer, UBSan) in
# build/fuzz and runs each for SECONDS (default 7) from its seeds in tests/fuzz/corpus/<target>
# and the corpus it has grown in build/fuzz/corpus/<target>. Fails, printing the end of the
# fuzzer's output, when a target finds a fault; the input that caused it is kept in
# build/fuzz/artifacts/. The targets run side by side, as many at once as there are cores,
# so that each still has a core for its whole time.
#
#   tools/fuzz.sh                  every target for 7 s (what ./test runs)
#   tools/fuzz.sh 600 texts        the texts target for ten minutes
#   build/fuzz/fuzz_texts build/fuzz/artifacts/texts-crash-...   replays one input
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
seconds=${1:-7}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(texts prefs settings board art protocol)
build=build/fuzz
# -O1 with line tables: a fuzzer's reports need the file and line of each frame, and the
# build takes half the time it does at -O2 with full debug information; a unity build, as the
# test presets, halves it again.
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j "$(vorlix_jobs)"
run_target() {
  local t=$1 log="$build/$1.log" max_len=4096 dict=()
  mkdir -p "$build/corpus/$t" "$build/artifacts"
  [ "$t" = texts ] && max_len=16384
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  "$build/fuzz_$t" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "${dict[@]}" \
    "$build/corpus/$t" "tests/fuzz/corpus/$t" >"$log" 2>&1
}
# Each target in the background, at most `jobs` at once; the verdicts in the targets' order.
jobs=$(vorlix_jobs)
pids=() status=()
for i in "${!targets[@]}"; do
  if [ "$i" -ge "$jobs" ]; then
    j=$((i - jobs))
    status[j]=0
    wait "${pids[j]}" || status[j]=$?
  fi
  run_target "${targets[$i]}" &
  pids+=($!)
done
passed=0 failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log="$build/$t.log"
  if [ -z "${status[i]:-}" ]; then
    status[i]=0
    wait "${pids[i]}" || status[i]=$?
  fi
  if [ "${status[i]}" -eq 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$t: ${runs:-?} inputs in ${seconds} s, no fault"
    passed=$((passed + 1))
  else
    tail -n 60 "$log"
    echo "fuzz_$t: FAILED; the input is in $build/artifacts/ (full output: $log)"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
