/*
 * On x86-64 builds, asks the processor once for AVX2 and POPCNT and keeps the answer.
 */
#include "core/Lines.h"

namespace velmo::line_walk {

#if defined(VELMO_LINES_X86)
bool UseAvx2() {
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    }();
    return avx2;
}
#endif

} // namespace velmo::line_walk
