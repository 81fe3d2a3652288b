// Stacking a list's rows and keeping its scroll offset in range.
#include "engine/ui/scroll_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_rect.h"

namespace engine {

SceneObject* ScrollList::content_object() const { return content ? content : object(); }

float ScrollList::content_height() const {
    SceneObject* c = content_object();
    if (!c) return 0.0f;
    float height = padding_top + padding_bottom;
    int rows = 0;
    for (auto& child : c->children()) {
        if (!child->active_self()) continue;
        if (auto* r = child->get_component<UiRect>(); r && !r->ignore_layout) {
            height += r->size.y;
            ++rows;
        }
    }
    if (rows > 1) height += spacing * static_cast<float>(rows - 1);
    return height;
}

float ScrollList::max_scroll() const {
    const UiRect* viewport = object() ? object()->get_component<UiRect>() : nullptr;
    const float view = viewport ? viewport->rect().size().y : 0.0f;
    return std::max(0.0f, content_height() - view);
}

void ScrollList::set_scroll_offset(float offset) {
    const float clamped = std::clamp(offset, 0.0f, max_scroll());
    if (clamped == m_offset) return;
    m_offset = clamped;
    layout();  // listeners read where the rows are now
    on_scroll.invoke();
}

void ScrollList::on_update() {
    if (m_velocity == 0.0f) return;
    const float dt = world().time.unscaled_delta_time;
    const float before = m_offset;
    set_scroll_offset(m_offset + m_velocity * dt);
    // Slows down exponentially; below a few units a second it has stopped, and at an end it stops at once.
    m_velocity *= std::pow(deceleration_rate, dt);
    if (std::abs(m_velocity) < k_rest_speed || m_offset == before) m_velocity = 0.0f;
}

void ScrollList::layout() {
    SceneObject* c = content_object();
    if (!c || !object()) return;
    set_scroll_offset(m_offset);  // rows may have been added or removed
    float row_shift = m_offset;
    if (c != object()) {
        // The content hangs from the viewport's top edge, as tall as its rows, pushed up by the offset.
        if (auto* box = c->get_component<UiRect>()) {
            box->anchor_min = {0.0f, 1.0f};
            box->anchor_max = {1.0f, 1.0f};
            box->pivot = {0.5f, 1.0f};
            box->anchored_position = {0.0f, m_offset};
            box->size = {0.0f, content_height()};
            row_shift = 0.0f;
        }
    }
    // A row's top is y + m_offset below the viewport's top. A margin of a whole viewport on each side leaves
    // rows drawn larger than their box (a scaled row) to the draw list's own test.
    const UiRect* viewport = object()->get_component<UiRect>();
    const float view = viewport ? viewport->rect().size().y : 0.0f;
    m_in_view = {c->children().size(), 0, c->children().size()};
    float y = -padding_top;
    for (std::size_t i = 0; i < c->children().size(); ++i) {
        SceneObject* child = c->children()[i].get();
        if (!child->active_self()) continue;
        auto* r = child->get_component<UiRect>();
        if (!r || r->ignore_layout) continue;
        // Only the vertical axis is the list's: a row keeps its own horizontal anchors and position.
        r->anchor_min.y = r->anchor_max.y = 1.0f;
        r->pivot.y = 1.0f;
        r->anchored_position.y = y + row_shift;
        const float top = y + m_offset;
        if (top - r->size.y <= view && top >= -2.0f * view) {
            m_in_view.first = std::min(m_in_view.first, i);
            m_in_view.end = i + 1;
        }
        y -= r->size.y + spacing;
    }
}

void ScrollList::remap(const RefMap& map) {
    map.remap(content);
    on_scroll.remap(map);
}

}  // namespace engine
