// The UI elements in drawing order (back to front), shared by the renderer and by tap hit tests.
#pragma once

#include <optional>
#include <vector>

#include "engine/render/color.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect.h"

namespace engine {

class World;
class SceneObject;
class UiRect;
class Image;
class Text;
class Button;
class ScrollList;

struct UiDrawItem {
    UiRect* rect = nullptr;
    Image* image = nullptr;     // shown and enabled, else null
    Text* text = nullptr;       // shown, enabled, non-empty, else null
    CanvasFit fit;              // of the element's canvas
    int canvas_sort_order = 0;
    Rect box;                   // drawn box in canvas units
    std::optional<Rect> clip;   // canvas units: draw and hit only inside (rows of a ScrollList)
    Color image_tint = k_white; // a Button's state tint for `image` (multiply with image->color)
    float angle = 0.0f;         // radians, counter-clockwise: the object's turn about the screen's normal (a
                                // spinning disc); the picture turns about its box's centre, the box stays
};

// Every shown UiRect under a shown Canvas, canvases in sort_order (ties in hierarchy order), each canvas's
// elements depth first in child order: later items draw over earlier ones. A canvas below another canvas
// draws as its own canvas. The rows of a clipping ScrollList that lie wholly outside its viewport are left out
// with everything on them. Pointers are valid until objects change (build it again each frame).
std::vector<UiDrawItem> build_ui_draw_list(const World& world);

// The same list built into buffers kept from one build to the next, so building it again allocates nothing
// once they have grown. The returned list is valid until the next build.
class UiDrawList {
public:
    const std::vector<UiDrawItem>& build(const World& world);

private:
    struct CanvasRange {
        int sort_order;
        std::size_t begin, end;  // of its items in m_walked
    };
    std::vector<Canvas*> m_canvases;  // in hierarchy order
    std::vector<CanvasRange> m_ranges;
    std::vector<UiDrawItem> m_walked;  // canvas by canvas, in hierarchy order
    std::vector<UiDrawItem> m_items;
    std::vector<Button*> m_buttons;
};

}  // namespace engine
