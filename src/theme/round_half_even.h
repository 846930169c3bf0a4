#pragma once

#include <cmath>
#include <cstdint>

namespace nimbrel {

// Rounds to the nearest whole number, ties to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2),
// independent of the floating-point rounding mode in force.
inline double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5) return lower;
    if (fraction > 0.5) return lower + 1.0;
    // Only a number below 2^52 has a fraction, so a tie's lower neighbour fits 64 bits.
    return static_cast<std::int64_t>(lower) % 2 == 0 ? lower : lower + 1.0;
}

}  // namespace nimbrel
