// Named ease curves: progress 0..1 in, eased progress out (0 at 0, 1 at 1).
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack,
};

// The ease a tween gets when none is set.
inline constexpr Ease k_default_ease = Ease::OutQuad;

float apply_ease(Ease ease, float t);
std::optional<Ease> ease_from_name(std::string_view name);
std::string_view ease_name(Ease ease);

}  // namespace engine
