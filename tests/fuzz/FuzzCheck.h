#pragma once

#include <cstdio>
#include <cstdlib>

// A broken property ends the run as a crash, so that libFuzzer keeps the
// input that shows it.
[[noreturn]] inline void FuzzFail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? static_cast<void>(0) : FuzzFail(#condition, __FILE__, __LINE__))
