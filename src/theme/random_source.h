#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace nimbrel {

class SeededRandom;

// The one uniform random source of a program start. Tests derive from it to script the values of
// r and to watch the bounds of every draw.
class RandomSource {
  public:
    virtual ~RandomSource() = default;

    // The next r in [0, 1).
    virtual double Next() = 0;

    // floor(lo + (hi - lo + 1) * r) in double: every value of lo..hi is equally likely.
    virtual int RandomBetween(int lo, int hi) { return Between(lo, hi, Next()); }

    // A source of its own in the same state: it makes the draws this one would make next, and
    // drawing from it leaves this one as it is.
    virtual std::unique_ptr<RandomSource> Clone() const = 0;

    // The program's own source, for the weather model's many draws to be made from it directly,
    // inlined; null for any other source (a test's), which is drawn from through its overrides.
    virtual SeededRandom* ProgramSource() { return nullptr; }

  protected:
    // In exactly that order. With r a few units in the last place below 1 the sum rounds up to
    // hi + 1, which stays hi.
    static int Between(int lo, int hi, double r) {
        const double value = static_cast<double>(lo) + static_cast<double>(hi - lo + 1) * r;
        // floor: the value lies within lo..hi + 1, so it fits an int; truncation, stepped down
        // for a negative value with a fraction, is exact and cheaper than the library's floor.
        // From a lo of zero up the value is never negative: the step is left out where the bounds
        // are known, as they are at every draw of a theme.
        int result = static_cast<int>(value);
        if (lo < 0 && result > value) --result;
        return std::min(hi, result);
    }
};

// std::mt19937_64, output for output, made a block at a time: the whole state is twisted, then
// tempered, in plain loops the compiler can unroll and vectorise, and a draw is one load.
// The standard engine twists and tempers one value per call, which costs a theme of some forty
// thousand draws more than its arithmetic.
class BlockMersenneTwister64 {
  public:
    explicit BlockMersenneTwister64(std::uint64_t seed) {
        state_[0] = seed;
        for (std::size_t i = 1; i < kN; ++i) {
            const std::uint64_t previous = state_[i - 1];
            state_[i] = 6364136223846793005u * (previous ^ (previous >> 62)) + i;
        }
    }

    std::uint64_t operator()() {
        if (next_ == kN) Refill();
        return output_[next_++];
    }

  private:
    static constexpr std::size_t kN = 312;
    static constexpr std::size_t kM = 156;

    // The matrix is added where the low bit of y is set: a mask rather than a product, which
    // the vector units take in one step.
    static std::uint64_t Twist(std::uint64_t upper, std::uint64_t lower, std::uint64_t far) {
        constexpr std::uint64_t kUpperMask = ~std::uint64_t{0} << 31;
        const std::uint64_t y = (upper & kUpperMask) | (lower & ~kUpperMask);
        return far ^ (y >> 1) ^ ((std::uint64_t{0} - (y & 1)) & 0xB5026F5AA96619E9u);
    }

    static std::uint64_t Temper(std::uint64_t y) {
        y ^= (y >> 29) & 0x5555555555555555u;
        y ^= (y << 17) & 0x71D67FFFEDA60000u;
        y ^= (y << 37) & 0xFFF7EEE000000000u;
        return y ^ (y >> 43);
    }

    // Kept out of the draw, which is inlined where it is made: it runs once in 312 draws. Each
    // loop runs an even number of times with its reads far from its writes, so that it is done
    // in vector steps without a remainder; the last two values are twisted on their own.
    [[gnu::noinline]] void Refill() {
        std::uint64_t* state = state_.data();
        for (std::size_t i = 0; i < kN - kM; ++i) {
            state[i] = Twist(state[i], state[i + 1], state[i + kM]);
        }
        std::uint64_t* upper_half = state + (kN - kM);
        for (std::size_t i = 0; i < kM - 2; ++i) {
            upper_half[i] = Twist(upper_half[i], upper_half[i + 1], state[i]);
        }
        state[kN - 2] = Twist(state[kN - 2], state[kN - 1], state[kM - 2]);
        state[kN - 1] = Twist(state[kN - 1], state[0], state[kM - 1]);
        for (std::size_t i = 0; i < kN; ++i) output_[i] = Temper(state[i]);
        next_ = 0;
    }

    std::array<std::uint64_t, kN> state_;
    std::array<std::uint64_t, kN> output_;
    std::size_t next_ = kN;
};

// The fixed generator: the same seed gives the same theme with every compiler and platform.
// The 64-bit Mersenne Twister (std::mt19937_64) is specified to the bit; r takes its top 53 bits.
class SeededRandom final : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    double Next() override { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    int RandomBetween(int lo, int hi) override { return Between(lo, hi, Next()); }
    std::unique_ptr<RandomSource> Clone() const override {
        return std::make_unique<SeededRandom>(*this);
    }
    SeededRandom* ProgramSource() override { return this; }

  private:
    BlockMersenneTwister64 engine_;
};

}  // namespace nimbrel
