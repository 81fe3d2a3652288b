// Pictures of the assets folder, decoded once per path on first use.
#include "engine/render/sprite.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace {

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> serial{1};
    return serial++;
}

// Weak entries: a picture nobody shows any more is freed; the next load decodes it again.
std::map<std::string, std::weak_ptr<Sprite>>& sprite_cache() {
    static std::map<std::string, std::weak_ptr<Sprite>> cache;
    return cache;
}

// Pictures are drawn unless a backend said nothing draws (see set_drawing).
std::atomic<bool> g_drawing{true};

}  // namespace

std::shared_ptr<Sprite> Sprite::load(const std::string& asset_path) {
    auto& cache = sprite_cache();
    // Keyed by the whole path: the same name under another assets folder (a test's) is another picture.
    const std::string key = assets_root() + "/" + asset_path;
    if (auto it = cache.find(key); it != cache.end())
        if (auto sprite = it->second.lock()) return sprite;
    auto sprite = std::make_shared<Sprite>(asset_path);
    cache[key] = sprite;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::from_picture(std::string name, Picture picture) {
    auto sprite = std::make_shared<Sprite>(std::move(name));
    sprite->m_picture = std::move(picture);
    sprite->m_decoded = true;
    return sprite;
}

Sprite::Sprite(std::string asset_path) : m_path(std::move(asset_path)), m_serial(next_serial()) {}

std::shared_ptr<Sprite> Sprite::generated(std::string name, int width, int height,
                                          std::function<void(Picture&)> make) {
    auto sprite = std::make_shared<Sprite>(std::move(name));
    if (width > 0 && height > 0) sprite->m_generated_size = {width, height};  // else an empty picture, 0 x 0
    sprite->m_make = std::move(make);
    if (g_drawing.load(std::memory_order_relaxed)) sprite->picture();
    return sprite;
}

void Sprite::set_drawing(bool drawing) { g_drawing.store(drawing, std::memory_order_relaxed); }

const Picture& Sprite::picture() const {
    if (m_decoded) return m_picture;
    m_decoded = true;
    if (m_make) {
        m_picture.width = m_generated_size.x;
        m_picture.height = m_generated_size.y;
        m_picture.rgba.assign(static_cast<std::size_t>(m_generated_size.x) * static_cast<std::size_t>(m_generated_size.y) * 4, 0);
        std::exchange(m_make, nullptr)(m_picture);
        return m_picture;
    }
    const std::string full = assets_root() + "/" + m_path;
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        log::error("Picture not found: " + full);
        return m_picture;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!decode_picture(bytes, m_picture, &error)) log::error("Picture " + full + " unreadable: " + error);
    return m_picture;
}

glm::ivec2 Sprite::pixel_size() const {
    if (m_make) return m_generated_size;
    const Picture& p = picture();
    return p.empty() ? glm::ivec2(0) : glm::ivec2(p.width, p.height);
}

float Sprite::aspect() const {
    if (m_make) return m_generated_size.x > 0 && m_generated_size.y > 0
                           ? static_cast<float>(m_generated_size.x) / static_cast<float>(m_generated_size.y)
                           : 1.0f;
    const Picture& p = picture();
    return p.empty() ? 1.0f : static_cast<float>(p.width) / static_cast<float>(p.height);
}

}  // namespace engine
