#!/usr/bin/env bash
# Builds and runs the whole test suite: first a normal build, then the same
# suite built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer (any report fails the run), then every fuzz
# target for a short while (FUZZ_SMOKE_SECONDS, 30 by default). The suites
# run offscreen, except the window tests (tests/window), each of which starts
# a virtual X server of its own. JOBS caps the parallel jobs (all CPUs by
# default).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The benchmarks are built (and so compiled warning-free) once, above.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON -DVELMO_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# The leak check at exit reads every thread's dynamic TLS blocks as this
# toolchain records them, and under load it may find a block already gone
# ("Tracer caught signal 11" after the raster engine's pool threads ran):
# with intercept_tls_get_addr=0 it reads only static TLS, which is where Qt
# keeps its thread data, and leaks of our own code still fail the run.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

scripts/fuzz.sh "${FUZZ_SMOKE_SECONDS:-30}"
