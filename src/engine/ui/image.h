// A UI picture or coloured box, with a fill amount for bars and rings.
#pragma once

#include <algorithm>
#include <memory>

#include "engine/core/component.h"
#include "engine/render/color.h"

namespace engine {

class Sprite;
class Material;

// A float kept within 0 .. 1 on every write, so `img->fill_amount += 0.05f` never overshoots.
class UnitFloat {
public:
    UnitFloat(float v = 1.0f) : m_v(clamp(v)) {}
    UnitFloat& operator=(float v) { m_v = clamp(v); return *this; }
    UnitFloat& operator+=(float d) { m_v = clamp(m_v + d); return *this; }
    UnitFloat& operator-=(float d) { m_v = clamp(m_v - d); return *this; }
    operator float() const { return m_v; }
    float value() const { return m_v; }

private:
    // NaN becomes 0 (a fill from a division by zero draws nothing rather than garbage).
    static float clamp(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }
    float m_v;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Where the filled part starts: Horizontal uses Left/Right, Vertical Bottom/Top, Radial360 the edge's middle.
enum class FillOrigin { Left, Right, Bottom, Top };

class Image : public ComponentOf<Image> {
public:
    std::shared_ptr<Sprite> sprite;  // null: a plain box of `color`
    Color color = k_white;           // multiplies the picture
    UnitFloat fill_amount = 1.0f;    // the drawn part, 0 to 1 (with fill_method None the whole image shows)
    FillMethod fill_method = FillMethod::None;
    FillOrigin fill_origin = FillOrigin::Left;
    bool fill_clockwise = true;      // Radial360
    bool preserve_aspect = false;    // fit the picture inside the box without stretching
    bool raycast_target = true;      // catches taps (and so blocks what lies under it)
    // Optional look: its floats "_TimeController" (0 .. 1, where the sweep stands) and "_Width" (0: none)
    // draw a diagonal shine across the picture.
    std::shared_ptr<Material> material;

    bool is_drawn() const { return is_active_and_enabled(); }
};

}  // namespace engine
