/*
 * Checks the random and rounding helpers: SeededRandom turns 64-bit Mersenne Twister output into a
 * double in [0, 1) from its top 53 bits, BlockMersenneTwister64 must match std::mt19937_64 output
 * for output, RandomBetween maps a fraction r to floor(lo + (hi - lo + 1) * r), and RoundHalfEven
 * sends ties to the even neighbour whatever the rounding mode.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>

#include "theme/random_source.h"
#include "theme/round_half_even.h"

namespace nimbrel {
namespace {

TEST(SeededRandom, TakesTheTop53BitsOfTheStandardEngine) {
    // The first outputs of the 64-bit Mersenne Twister seeded with 1, shifted right by 11,
    // from a separate implementation of the generator.
    const std::uint64_t top_bits[] = {1205853608176909u, 1228645356299039u, 4064182545636552u,
                                      189369414526648u};
    SeededRandom random(1);
    for (std::uint64_t bits : top_bits) {
        // Each value is a 53-bit integer scaled by 2^-53, so the result is exact and lies in [0,
        // 1).
        EXPECT_EQ(random.Next(), std::ldexp(static_cast<double>(bits), -53));
    }
}

// The block engine is the standard engine: the same seed gives the same first ten million outputs,
// across many refills of its block.
TEST(BlockMersenneTwister64, GivesTheOutputsOfTheStandardEngine) {
    // Seeds 0 and all ones test the extremes, and 5489 is the standard engine's default seed.
    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{5489}, ~std::uint64_t{0}}) {
        std::mt19937_64 standard(seed);
        BlockMersenneTwister64 block(seed);
        std::uint64_t first_difference = 0;
        bool differs = false;
        // The loop stops at the first mismatch, and first_difference then holds that output's
        // index for the message.
        for (std::uint64_t i = 0; i < 10'000'000 && !differs; ++i) {
            differs = block() != standard();
            first_difference = i;
        }
        EXPECT_FALSE(differs) << "seed " << seed << ", output " << first_difference;
    }
}

// Returns the same r on every call, so RandomBetween can be checked at exact fractions.
class FixedR : public RandomSource {
  public:
    explicit FixedR(double r) : r_(r) {}
    double Next() override { return r_; }
    std::unique_ptr<RandomSource> Clone() const override { return std::make_unique<FixedR>(*this); }

  private:
    double r_;
};

TEST(RandomBetween, IsTheFloorOfLoPlusTheRangeTimesR) {
    struct Case {
        int lo;
        int hi;
        double r;
        int value;
    };
    // The largest double below 1; it must still floor to hi, as 359 for 0 to 359 shows.
    const double below_one = std::nextafter(1.0, 0.0);
    const Case cases[] = {
        {1, 2, 0.0, 1},
        {1, 2, 0.4999999, 1},
        {1, 2, 0.5, 2},
        {1, 2, below_one, 2},
        {0, 359, below_one, 359},
        {1, 1210, 0.0, 1},
        {1, 1210, below_one, 1210},
        {7, 8, 0.5, 8},
        {5, 5, below_one, 5},
        {-3, 3, 0.1, -3},  // floor, not truncation towards zero: -2.3 -> -3
        {-3, 3, 0.5, 0},
    };
    for (const Case& c : cases) {
        FixedR random(c.r);
        EXPECT_EQ(random.RandomBetween(c.lo, c.hi), c.value)
            << "RandomBetween(" << c.lo << ", " << c.hi << ") with r = " << c.r;
    }
}

TEST(RoundHalfEven, RoundsTiesToTheEvenNeighbour) {
    struct Case {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {10.500000000000002, 11},
        {2.5, 2},
        {-2.5, -2},
        {3.5, 4},
        {0.5, 0},
        {1.5, 2},
        {-1.5, -2},
        {-3.5, -4},
        {2.4999999999999996, 2},
        {-0.4, 0},
        {58437.5, 58438},
        {58438.5, 58438},
        {-42.7, -43},
        {7.0, 7},
        {1e15 + 0.5, 1e15},
    };
    // 10.500000000000002 lies just above a tie and goes up, 2.4999999999999996 lies just below and
    // goes down, and 1e15 + 0.5 is an exact tie that falls to the even 1e15.
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(RoundHalfEven, KeepsWhatHasNoFractionBitForBit) {
    // 4503599627370497 is 2^52 + 1, an odd integer where doubles keep no fraction bits; -0.0
    // checks that the sign survives.
    const double keep[] = {-0.0, 0.0, 4503599627370497.0, -0x1.0p60, 0x1.0p70, HUGE_VAL, -HUGE_VAL};
    for (double value : keep) {
        const double rounded = RoundHalfEven(value);
        EXPECT_EQ(rounded, value) << value;
        EXPECT_EQ(std::signbit(rounded), std::signbit(value)) << value;
    }
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
}

TEST(RoundHalfEven, IgnoresTheFloatingPointRoundingMode) {
    const int saved = std::fegetround();
    // volatile makes each read happen at run time, after the rounding mode is set.
    volatile double tie = 2.5;
    volatile double above = 2.6;
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        EXPECT_EQ(RoundHalfEven(tie), 2) << "mode " << mode;
        EXPECT_EQ(RoundHalfEven(above), 3) << "mode " << mode;
    }
    std::fesetround(saved);
}

}  // namespace
}  // namespace nimbrel
