#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every target at the same time for the
# given number of seconds, each from its seed corpus tests/fuzz/corpus/<name>/.
# Inputs found on the way go to build-fuzz/corpus/<name>/, an input that
# crashes or breaks a checked property to build-fuzz/crashes/; any such input
# fails the run.
# Usage: scripts/fuzz.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
build=build-fuzz

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target fuzzers

mkdir -p "$build/logs" "$build/crashes"
names=()
pids=()
for seeds in tests/fuzz/corpus/*/; do
    name=$(basename "$seeds")
    options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
             -artifact_prefix="$build/crashes/$name-")
    [ -f "tests/fuzz/$name.dict" ] && options+=(-dict="tests/fuzz/$name.dict")
    mkdir -p "$build/corpus/$name"
    "$build/tests/fuzz/fuzz_$name" "${options[@]}" "$build/corpus/$name" "$seeds" \
        >"$build/logs/$name.log" 2>&1 &
    names+=("$name")
    pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
    name=${names[$i]}
    log="$build/logs/$name.log"
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        cover=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
        echo "fuzz_$name: $runs runs in ${seconds}s, $rate per second, $cover"
    else
        failed=1
        echo "fuzz_$name FAILED; the input is in $build/crashes/, the log in $log:"
        tail -n 60 "$log"
    fi
done
exit "$failed"
