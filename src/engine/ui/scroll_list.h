// A vertical list that stacks the rows of its content and scrolls them by dragging, flinging and the mouse
// wheel (the menu's song lists).
#pragma once

#include <cmath>
#include <cstddef>

#include "engine/core/component.h"
#include "engine/render/callbacks.h"

namespace engine {

class SceneObject;

// The list's own UiRect is the viewport. Every frame (late update) the shown children of `content` that have a
// UiRect are stacked from the top of the viewport down, `spacing` apart, each at its own height, centred
// horizontally at their anchored x; the content's box is sized to hold them (children whose box ignores
// layout stay where they are). The scroll offset is how far the rows have been pushed up, kept between 0 and
// max_scroll(). A drag released while moving flings the list: it coasts on, slowing down, until it stops or
// meets an end.
class ScrollList : public ComponentOf<ScrollList> {
public:
    SceneObject* content = nullptr;  // the rows' parent; null: the list's own object
    float spacing = 0.0f;            // canvas units between rows
    float padding_top = 0.0f;
    float padding_bottom = 0.0f;
    bool clip = true;                // rows are drawn and hit only inside the viewport
    Callbacks on_scroll;             // after the offset changes and the rows have moved
    float deceleration_rate = 0.135f;  // fraction of the fling speed left after one second of coasting
    float wheel_step = 60.0f;          // canvas units per notch of the mouse wheel

    float scroll_offset() const { return m_offset; }
    // Clamps to 0 .. max_scroll(); runs on_scroll when the offset changes.
    void set_scroll_offset(float offset);
    // Positive moves the rows up (a finger dragged up).
    void scroll_by(float canvas_units) { set_scroll_offset(m_offset + canvas_units); }
    // Height of the stacked rows with spacing and padding.
    float content_height() const;
    float max_scroll() const;
    // Stacks the rows now (also done every late update).
    void layout();

    // Coasting speed in canvas units per second (positive moves the rows up); a touch on the list stops it.
    // Below k_rest_speed it does not coast at all.
    void fling(float velocity) { m_velocity = std::abs(velocity) < k_rest_speed ? 0.0f : velocity; }
    static constexpr float k_rest_speed = 5.0f;
    void stop() { m_velocity = 0.0f; }
    float velocity() const { return m_velocity; }
    bool is_coasting() const { return m_velocity != 0.0f; }

    // Which of the content's children the last layout stacked in or near the viewport: rows stacked before
    // `first` or from `end` on lie wholly outside it. Known only while the content still has `children`
    // children (the rows may have changed since).
    struct RowsInView {
        std::size_t first = 0;
        std::size_t end = static_cast<std::size_t>(-1);
        std::size_t children = static_cast<std::size_t>(-1);
    };
    const RowsInView& rows_in_view() const { return m_in_view; }
    SceneObject* rows_parent() const { return content_object(); }

    void on_update() override;
    void on_late_update() override { layout(); }
    void on_disable() override { stop(); }
    void remap(const RefMap& map) override;

private:
    SceneObject* content_object() const;
    float m_offset = 0.0f;
    float m_velocity = 0.0f;
    RowsInView m_in_view;
};

}  // namespace engine
