// Ease curves.
#include "engine/tween/ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// Turns linear progress into eased progress with one formula per curve, and maps curves to names
// and back through one shared table. No state is kept, so calls can come in any order. Input is
// clamped, yet the Back curves still return values outside 0..1 on the way.
constexpr float k_pi = 3.14159265358979f;
constexpr float k_back = 1.70158f;

// A new curve needs a row here and a case in apply_ease. An array size above the row count would
// leave spare entries that read as Linear with an empty name.
constexpr std::array<std::pair<Ease, std::string_view>, 15> k_names{{
    {Ease::Linear, "Linear"},     {Ease::InSine, "InSine"},       {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"}, {Ease::InQuad, "InQuad"},     {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"}, {Ease::InCubic, "InCubic"},   {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InCirc, "InCirc"},   {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"}, {Ease::InBack, "InBack"},     {Ease::OutBack, "OutBack"},
}};

}  // namespace

float apply_ease(Ease ease, float t) {
    // Without the clamp, InCirc at 1.1 would take the root of -0.21 and return NaN.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * k_pi / 2.0f);
        case Ease::OutSine: return std::sin(t * k_pi / 2.0f);
        case Ease::InOutSine: return -(std::cos(k_pi * t) - 1.0f) / 2.0f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
        // Dips below zero first, to about -0.1 near t = 0.42.
        case Ease::InBack: return (k_back + 1.0f) * t * t * t - k_back * t * t;
        case Ease::OutBack: {
            // u runs from -1 to 0, which mirrors InBack: the peak is about 1.1 near t = 0.58.
            float u = t - 1.0f;
            return 1.0f + (k_back + 1.0f) * u * u * u + k_back * u * u;
        }
    }
    return t;
}

std::optional<Ease> ease_from_name(std::string_view name) {
    // The match is exact, case included: "outquad" finds nothing.
    for (auto& [e, n] : k_names)
        if (n == name) return e;
    return std::nullopt;
}

std::string_view ease_name(Ease ease) {
    for (auto& [e, n] : k_names)
        if (e == ease) return n;
    return "Linear";
}

}  // namespace engine
