// Seeded random numbers for the game: integer ranges exclude the top, float ranges include both ends.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Draws are the same on every platform for a given seed: the generator's output is fixed by the standard
// and the mapping to ranges is our own (the standard distributions differ between libraries).
// Not thread-safe: the game draws on the main loop only.
class Random {
public:
    // Float draws are one of k_float_steps + 1 evenly spaced points from min to max, ends included.
    static constexpr std::uint32_t k_float_steps = 1u << 24;

    explicit Random(std::uint64_t seed = 0x7475'6d62'6c65'726full);

    void set_seed(std::uint64_t seed);

    // A whole number in [min, max): max itself is never drawn. Returns min when max <= min.
    int range(int min, int max);

    // A number in [min, max], both ends included. Returns min when max <= min.
    float range(float min, float max);

    // The point `step` of the k_float_steps + 1 points from min to max: step 0 is exactly min,
    // step k_float_steps exactly max. Used by range(float, float).
    static float float_at_step(float min, float max, std::uint32_t step);

private:
    // Uniform in [0, span) without modulo bias; span > 0.
    std::uint64_t below(std::uint64_t span);

    std::mt19937_64 m_engine;
};

// The process-wide generator the game draws from. Seeded from the system at start; the headless backend
// and tests call set_seed() for repeatable runs.
Random& random();

}  // namespace engine
