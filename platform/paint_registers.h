#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace platform {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace detail {
__attribute__((target("avx"))) inline void ZeroUpperHalves() {
    _mm256_zeroupper();
}
}  // namespace detail
#endif

// Qt's string hashing (every QHash<QString, …> lookup: database names,
// bound values) returns on CPUs with AVX with the upper halves of the vector
// registers in use, and the painter's SSE code that follows runs up to twice
// as long until they are cleared. A widget that paints much clears them
// first; elsewhere this does nothing.
inline void PrepareRegistersForPainting() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (__builtin_cpu_supports("avx")) {
        detail::ZeroUpperHalves();
    }
#endif
}

}  // namespace platform
