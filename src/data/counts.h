// Adding to the player's counts (diamonds, scores) without ever wrapping around.
#pragma once

#include <climits>

// a + b, held at INT_MAX or INT_MIN instead of overflowing: a stored count near the limit stays the largest
// count there is rather than turning negative.
constexpr int saturating_add(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT_MAX : INT_MIN;
}
