/*
 * Clears the upper halves of the AVX registers and reports whether they are in use, on x86-64
 * builds with GCC or Clang; elsewhere both functions do nothing or give no answer. CPU feature
 * checks run once and stay cached in function statics.
 */
#include "vector_state.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define KVADROL_X86_64_GNU 1
#endif

namespace platform {

#ifdef KVADROL_X86_64_GNU

namespace {

bool HasAvx() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}

// XGETBV with ECX = 1 tells which state components are in use.
bool CanTellStateInUse() {
    static const bool can = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        // CPUID leaf 0xD, sub-leaf 1, EAX bit 2 tells whether XGETBV accepts ECX = 1; the leaf is
        // queried only when the CPU lists it.
        if (!HasAvx() || __get_cpuid_max(0, nullptr) < 0xd) {
            return false;
        }
        __cpuid_count(0xd, 1, a, b, c, d);
        return (a & (1u << 2)) != 0;
    }();
    return can;
}

}  // namespace

void ClearVectorState() {
    if (HasAvx()) {
        // vzeroupper is itself an AVX instruction, hence the check; the memory clobber keeps
        // memory accesses from moving across it.
        __asm__ volatile("vzeroupper" ::: "memory");
    }
}

std::optional<bool> VectorStateInUse() {
    if (!CanTellStateInUse()) {
        return std::nullopt;
    }
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;  // component 2: the upper halves of the AVX registers
}

#else

void ClearVectorState() {}

std::optional<bool> VectorStateInUse() {
    return std::nullopt;
}

#endif

}  // namespace platform
