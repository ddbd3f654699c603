#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz: clang, libFuzzer, AddressSanitizer, UBSan) in
# build/fuzz and runs each for SECONDS (default 7) from its seeds in tests/fuzz/corpus/<target>
# and the corpus it has grown in build/fuzz/corpus/<target>. Fails, printing the end of the
# fuzzer's output, when a target finds a fault; the input that caused it is kept in
# build/fuzz/artifacts/.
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
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(vorlix_jobs)"
passed=0 failed=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts"
  log="$build/$t.log"
  max_len=4096
  [ "$t" = texts ] && max_len=16384
  dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  if "$build/fuzz_$t" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "${dict[@]}" \
      "$build/corpus/$t" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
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
