#!/usr/bin/env bash
# Builds and runs the whole test suite without a display: first a normal
# build, then the same suite built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer (any report fails the run), then every fuzz
# target for a short while (FUZZ_SMOKE_SECONDS, 30 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

scripts/fuzz.sh "${FUZZ_SMOKE_SECONDS:-30}"
