// The shared look: generated pictures and the label, button and panel short hands.
#include "scenes/ui_kit.h"

#include <algorithm>
#include <cmath>

#include "engine/io/picture.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace ui_kit {

namespace {

// A generated picture: white where inside(x, y) holds (pixel coordinates, y down), smoothed by 4 x 4
// supersampling, to be tinted by each Image's colour. `opacity` scales the covered pixels' alpha (a faint sheen
// stays faint under any tint). Templates, so the test inlines into the loop instead of a call per sample.
template <class Inside>
std::uint8_t coverage(const Inside& inside, int x, int y, float opacity) {
    // Counts hits among 16 sample points at the centres of a 4 x 4 grid, at offsets 0.125, 0.375,
    // 0.625 and 0.875 within the pixel.
    int covered = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            if (inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                       static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f))
                ++covered;
    // Multiplying before the integer division keeps partial cover: 8 hits give 8 * 255 / 16 = 127,
    // while 8 / 16 first would give 0. Opacity 0.06 turns a full 255 into 15.
    return static_cast<std::uint8_t>(static_cast<float>(covered * 255 / 16) * opacity);
}

template <class Inside>
std::shared_ptr<Sprite> draw_picture(std::string name, int width, int height, Inside inside, float opacity = 1.0f) {
    engine::Picture picture;
    picture.width = width;
    picture.height = height;
    // Every byte starts at 255 and the loop rewrites only alpha, so even transparent pixels stay
    // white and a smoothed edge does not darken when tinted.
    picture.rgba.assign(static_cast<std::size_t>(width * height * 4), 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.rgba[static_cast<std::size_t>((y * width + x) * 4 + 3)] = coverage(inside, x, y, opacity);
    return Sprite::from_picture(std::move(name), std::move(picture));
}

}  // namespace

// Even-odd test: each edge crossed by a horizontal ray going right from p flips the result, so an
// odd count means inside. Points must follow the outline in order, in either direction.
bool inside_polygon(const std::vector<glm::vec2>& points, glm::vec2 p) {
    bool inside = false;
    // j trails i by one and starts at the last point, which closes the outline. With no points the
    // size - 1 wraps around, but the loop body never runs and the answer is false.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const glm::vec2 a = points[i], b = points[j];
        // The first test passes only if the edge's ends lie on different sides of p.y, so b.y -
        // a.y cannot be zero in the division. A vertex exactly at p.y counts as not above, so two
        // edges meeting there are not both miscounted.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

Pictures& Pictures::shared() {
    // Built on the first call, which draws all the fixed pictures at once; later callers share
    // them and the box caches.
    static Pictures pictures;
    return pictures;
}

Pictures::Pictures() {
    constexpr int k = 96;
    std::vector<glm::vec2> star_points;
    // Ten points 36 degrees apart, alternating between radius 48 and 20.16. With y down, -90
    // degrees puts the first tip at the top, and the centre at 0.53 * 96 = 50.88 keeps that tip
    // 2.88 pixels below the edge.
    for (int i = 0; i < 10; ++i) {
        const float angle = glm::radians(-90.0f + 36.0f * static_cast<float>(i));
        const float radius = (i % 2 == 0 ? 0.5f : 0.21f) * static_cast<float>(k);
        star_points.emplace_back(k * 0.5f + radius * std::cos(angle), k * 0.53f + radius * std::sin(angle));
    }
    star = draw_picture("ui/star", k, k, [star_points](float x, float y) {
        return inside_polygon(star_points, {x, y});
    });
    // The same star, hollow: its outline 7 pixels wide.
    std::vector<glm::vec2> inner;
    // Shrinks the star about the centre it was drawn around, so a tip at radius 48 moves to 34.56.
    // The two centres must match or the outline turns lopsided.
    for (const glm::vec2& p : star_points) inner.push_back(glm::vec2(k * 0.5f, k * 0.53f) + (p - glm::vec2(k * 0.5f, k * 0.53f)) * 0.72f);
    star_outline = draw_picture("ui/star_outline", k, k, [star_points, inner](float x, float y) {
        return inside_polygon(star_points, {x, y}) && !inside_polygon(inner, {x, y});
    });
    ring = draw_picture("ui/ring", 256, 256, [](float x, float y) {
        // The band runs from radius 104 to 126 around the middle of 256 pixels, leaving 2 pixels
        // clear at the border for a smooth edge.
        const float d = glm::length(glm::vec2(x, y) - glm::vec2(128.0f));
        return d <= 126.0f && d >= 104.0f;
    });
    disc = draw_picture("ui/disc", 128, 128, [](float x, float y) {
        return glm::length(glm::vec2(x, y) - glm::vec2(64.0f)) <= 63.0f;
    });
    const std::vector<glm::vec2> gem_points{{32, 2}, {62, 24}, {32, 62}, {2, 24}};
    gem = draw_picture("ui/diamond", 64, 64, [gem_points](float x, float y) {
        return inside_polygon(gem_points, {x, y});
    });
    // A heart: two circles over a point, in a 64 x 64 box.
    auto in_heart = [](float x, float y, float grow) {
        // A negative grow shrinks the circles and the triangle together: -5 gives radius 10 and a
        // point at y 53 instead of 58.
        const float r = 15.0f + grow;
        if (glm::length(glm::vec2(x, y) - glm::vec2(18.0f, 22.0f)) <= r) return true;
        if (glm::length(glm::vec2(x, y) - glm::vec2(46.0f, 22.0f)) <= r) return true;
        const std::vector<glm::vec2> point{{4.0f - grow, 28.0f}, {60.0f + grow, 28.0f}, {32.0f, 58.0f + grow}};
        return inside_polygon(point, {x, y});
    };
    heart = draw_picture("ui/heart", 64, 64, [in_heart](float x, float y) { return in_heart(x, y, 0.0f); });
    heart_outline = draw_picture("ui/heart_outline", 64, 64, [in_heart](float x, float y) {
        // Heart minus its shrunken copy. The smaller circles end at x 28 and start at x 36, so the
        // outline stays solid between the lobes above y 28.
        return in_heart(x, y, 0.0f) && !in_heart(x, y, -5.0f);
    });
    const std::vector<glm::vec2> triangle{{20, 12}, {52, 32}, {20, 52}};
    play = draw_picture("ui/play", 64, 64, [triangle](float x, float y) { return inside_polygon(triangle, {x, y}); });
    pause = draw_picture("ui/pause", 64, 64, [](float x, float y) {
        return y >= 14.0f && y <= 50.0f && ((x >= 18.0f && x <= 28.0f) || (x >= 36.0f && x <= 46.0f));
    });
    // A speaker, with sound waves while on and a cross while off.
    auto in_speaker = [](float x, float y) {
        const std::vector<glm::vec2> cone{{8, 24}, {20, 24}, {34, 10}, {34, 54}, {20, 40}, {8, 40}};
        return inside_polygon(cone, {x, y});
    };
    sound_on = draw_picture("ui/sound_on", 64, 64, [in_speaker](float x, float y) {
        const float d = glm::length(glm::vec2(x, y) - glm::vec2(34.0f, 32.0f));
        // Two arcs centred on the cone's wide edge, each 4 pixels thick; x > 38 drops the half
        // that would fall over the speaker.
        const bool wave = x > 38.0f && ((d >= 9.0f && d <= 13.0f) || (d >= 18.0f && d <= 22.0f));
        return in_speaker(x, y) || wave;
    });
    sound_off = draw_picture("ui/sound_off", 64, 64, [in_speaker](float x, float y) {
        // Limits both diagonals to a 20 x 20 square right of the cone; the first runs down to the
        // right, the second up.
        const bool cross = x >= 40.0f && x <= 60.0f && y >= 22.0f && y <= 42.0f &&
                           (std::abs((x - 40.0f) - (y - 22.0f)) <= 2.5f || std::abs((x - 40.0f) - (42.0f - y)) <= 2.5f);
        return in_speaker(x, y) || cross;
    });
    lock = draw_picture("ui/lock", 64, 64, [](float x, float y) {
        const bool body = x >= 14.0f && x <= 50.0f && y >= 28.0f && y <= 56.0f;
        const float d = glm::length(glm::vec2(x, y) - glm::vec2(32.0f, 28.0f));
        // The upper half of a ring centred on the body's top edge, so its two legs end exactly
        // where the body begins.
        const bool shackle = y <= 28.0f && d <= 14.0f && d >= 8.0f;
        return body || shackle;
    });
}

namespace {

std::shared_ptr<Sprite> rounded_box(std::map<std::pair<int, int>, std::shared_ptr<Sprite>>& cache, glm::vec2 size,
                                    float opacity) {
    // Sizes are cut to whole pixels, so 40.2 and 40.9 share one picture. Opacity is not in the
    // key, which is why boxes and sheens need separate caches.
    const std::pair<int, int> key{static_cast<int>(size.x), static_cast<int>(size.y)};
    // The lookup inserts an empty pointer for a new size, and the reference lets the assignment
    // below fill that same entry.
    auto& found = cache[key];
    if (found) return found;
    const int width = key.first, height = key.second;
    // The radius is 22 or half the shorter side if that is less: a 440 x 40 bar gets 20 and so
    // fully round ends.
    const float w = size.x, h = size.y, r = std::min(std::min(w, h) * 0.5f, 22.0f);
    auto inside = [w, h, r](float x, float y) {
        // How far the point reaches into a corner zone on each axis, zero between them. For 440 x
        // 40, (5, 5) gives 15 and 15, and 450 > 400 is outside; (5, 20) gives 15 and 0, inside.
        const float dx = std::max(std::max(r - x, x - (w - r)), 0.0f);
        const float dy = std::max(std::max(r - y, y - (h - r)), 0.0f);
        return dx * dx + dy * dy <= r * r;
    };
    // Made when first drawn: a headless run never draws the menu's and the play screen's boxes (megabytes).
    found = Sprite::generated("ui/box", width, height, [=](engine::Picture& picture) {
        // Only the four r x r corners need sampling: the rest of a rounded box is covered.
        const auto full = static_cast<std::uint8_t>(255.0f * opacity);
        for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
            picture.rgba[i] = picture.rgba[i + 1] = picture.rgba[i + 2] = 255;
            picture.rgba[i + 3] = full;
        }
        // Rounded up so a fractional radius is sampled whole, and capped so the mirrored indexes
        // stay in the picture. At width 41 the radius 20.5 gives 21 and the halves share column
        // 20, which just gets the same value twice.
        const int corner = std::min(static_cast<int>(std::ceil(r)), std::min(width, height));
        auto shade = [&](int x, int y) {
            picture.rgba[static_cast<std::size_t>((y * width + x) * 4 + 3)] = coverage(inside, x, y, opacity);
        };
        for (int y = 0; y < corner; ++y)
            for (int x = 0; x < corner; ++x) {
                // One pixel and its three mirror images per step: a 480 x 460 box samples 1936
                // pixels instead of 220800.
                shade(x, y);
                shade(width - 1 - x, y);
                shade(x, height - 1 - y);
                shade(width - 1 - x, height - 1 - y);
            }
    });
    return found;
}

}  // namespace

std::shared_ptr<Sprite> Pictures::box(glm::vec2 size) { return rounded_box(boxes, size, 1.0f); }

// Same shape as box at 6 percent opacity, kept in its own cache.
std::shared_ptr<Sprite> Pictures::sheen(glm::vec2 size) { return rounded_box(sheens, size, 0.06f); }

Text* label(SceneObject* parent, std::string name, std::string value, glm::vec2 anchor, glm::vec2 position,
            glm::vec2 size, float font_size, Color color, bool bold) {
    return text(element(parent, std::move(name), anchor, position, size), std::move(value), font_size, color, bold);
}

engine::Button* button(Pictures& pictures, SceneObject* parent, std::string name, std::string caption,
                       glm::vec2 anchor, glm::vec2 position, glm::vec2 size, Color color, float font_size) {
    SceneObject* o = element(parent, std::move(name), anchor, position, size);
    // The background picture is made for this exact size, so the corners are not stretched;
    // buttons of equal size share it.
    image(o, pictures.box(size), color, true);
    auto* b = o->add_component<engine::Button>();
    // The caption is a child filling the button, so it moves, scales and hides with it.
    SceneObject* caption_object = full_screen(o, "Text");
    text(caption_object, std::move(caption), font_size, engine::k_white, true);
    return b;
}

SceneObject* modal(SceneObject* parent, std::string name, Color backdrop) {
    SceneObject* panel = full_screen(parent, std::move(name));
    // No sprite, just the backdrop colour over the whole parent, and it catches taps meant for
    // what lies beneath. The panel is left active, so a caller that wants it hidden switches it
    // off, as build_sync_screen does.
    image(panel, nullptr, backdrop, true);
    return panel;
}

}  // namespace ui_kit
