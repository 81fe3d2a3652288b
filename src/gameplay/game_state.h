// The run's state, as the manager, the ball and the interface read and write it.
#pragma once

#include <cstdint>

// Stored as a 32-bit integer; the numbers are part of the meaning (Pause is defined and never entered).
enum class GameState : std::int32_t {
    Ready = 0,
    Playing = 1,
    Pause = 2,
    End = 3,
    Win = 4,
};
