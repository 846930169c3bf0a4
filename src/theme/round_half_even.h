#pragma once

#include <cmath>
#include <cstdint>

namespace nimbrel {

// Rounds to the nearest whole number, ties to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2),
// independent of the floating-point rounding mode in force.
inline double RoundHalfEven(double value) {
    // From 2^52 up a double has no fraction; zero keeps its sign; infinities and NaN pass through.
    if (!(std::fabs(value) < 0x1.0p52) || value == 0) return value;
    // The floor, exact below 2^52: truncation, stepped down for a negative value with a fraction.
    std::int64_t whole = static_cast<std::int64_t>(value);
    whole -= static_cast<double>(whole) > value;
    const double fraction = value - static_cast<double>(whole);
    // Added as a number rather than chosen by branches: the fraction of a computed value is
    // anyone's guess, and a mispredicted branch costs more than the whole rounding.
    const bool up = (fraction > 0.5) | ((fraction == 0.5) & ((whole & 1) != 0));
    return static_cast<double>(whole + up);
}

}  // namespace nimbrel
