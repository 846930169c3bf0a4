#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "theme/random_source.h"

namespace nimbrel::test {

// One expected draw: RandomBetween(lo, hi) giving `value`.
struct Draw {
    int lo;
    int hi;
    int value;

    friend bool operator==(const Draw&, const Draw&) = default;
};

inline void PrintTo(const Draw& d, std::ostream* os) {
    *os << "RandomBetween(" << d.lo << ", " << d.hi << ") = " << d.value;
}

// A random source that plays a script: the i-th draw gets the r that makes the i-th expected
// draw give its value, so a draw with other bounds than expected shows up in draws(). Draws
// beyond the script get r = 0.
class ScriptedRandom : public RandomSource {
  public:
    explicit ScriptedRandom(std::vector<Draw> script = {}) : script_(std::move(script)) {}

    double Next() override {
        if (next_ >= script_.size()) return 0.0;
        const Draw& d = script_[next_++];
        return (d.value - d.lo + 0.5) / (d.hi - d.lo + 1);
    }

    int RandomBetween(int lo, int hi) override {
        const int value = RandomSource::RandomBetween(lo, hi);
        draws_.push_back({lo, hi, value});
        return value;
    }

    std::unique_ptr<RandomSource> Clone() const override {
        return std::make_unique<ScriptedRandom>(*this);
    }

    // Every draw made so far, with its bounds and result.
    const std::vector<Draw>& draws() const { return draws_; }

  private:
    std::vector<Draw> script_;
    std::size_t next_ = 0;
    std::vector<Draw> draws_;
};

}  // namespace nimbrel::test
