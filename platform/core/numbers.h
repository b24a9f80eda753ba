#pragma once

#include <cmath>

namespace platform {

// The largest magnitude of a value the programs compute with: metering
// values, plan and contract volumes, temperatures. Sums of thousands of such
// values, and the corridor and deviation derived from them, stay finite.
inline constexpr double kLargestNumber = 1e300;

// Whether `x` is a value the programs compute with: finite and below
// kLargestNumber in magnitude.
inline bool IsUsableNumber(double x) {
    return std::isfinite(x) && std::fabs(x) < kLargestNumber;
}

}  // namespace platform
