// Seeded random numbers: our own unbiased mapping of a standard 64-bit generator onto ranges.
#include "engine/platform/random.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Random::Random(std::uint64_t seed) : m_engine(seed) {}

void Random::set_seed(std::uint64_t seed) { m_engine.seed(seed); }

std::uint64_t Random::below(std::uint64_t span) {
    // Reject the top sliver of the generator's range that would favour small results.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % span;
    std::uint64_t draw = m_engine();
    while (draw >= limit) draw = m_engine();
    return draw % span;
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    // Spans up to 2^32 - 1 (for example 0 to INT_MAX) fit in 64 bits without overflow.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min));
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(below(span)));
}

float Random::range(float min, float max) {
    if (!(max > min)) return min;
    return float_at_step(min, max, static_cast<std::uint32_t>(below(std::uint64_t{k_float_steps} + 1)));
}

float Random::float_at_step(float min, float max, std::uint32_t step) {
    if (step >= k_float_steps) return max;
    const double t = static_cast<double>(step) / static_cast<double>(k_float_steps);
    // std::lerp is exact at both ends; the clamp guards rounding at the very edges of huge ranges.
    const double value = std::lerp(static_cast<double>(min), static_cast<double>(max), t);
    return std::clamp(static_cast<float>(value), min, max);
}

Random& random() {
    static Random generator{std::random_device{}()};
    return generator;
}

}  // namespace engine
