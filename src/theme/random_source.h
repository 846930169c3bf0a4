#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

namespace nimbrel {

// The one uniform random source of a program start. Tests derive from it to script the values of
// r and to watch the bounds of every draw.
class RandomSource {
  public:
    virtual ~RandomSource() = default;

    // The next r in [0, 1).
    virtual double Next() = 0;

    // floor(lo + (hi - lo + 1) * r) in double, in exactly that order: every value of lo..hi is
    // equally likely. With r a few units in the last place below 1 the sum rounds up to hi + 1,
    // which stays hi.
    virtual int RandomBetween(int lo, int hi) {
        const double r = Next();
        const double value = static_cast<double>(lo) + static_cast<double>(hi - lo + 1) * r;
        // floor: the value lies within lo..hi + 1, so it fits an int; truncation, stepped down
        // for a negative value with a fraction, is exact and cheaper than the library's floor.
        int result = static_cast<int>(value);
        if (result > value) --result;
        return std::min(hi, result);
    }
};

// The fixed generator: the same seed gives the same theme with every compiler and platform.
// std::mt19937_64 is specified to the bit; r takes its top 53 bits.
class SeededRandom final : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    double Next() override { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

  private:
    std::mt19937_64 engine_;
};

}  // namespace nimbrel
