// A picture the renderer and the UI draw: a file of the assets folder decoded on first use, or a picture in memory.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/io/picture.h"
#include "engine/platform/paths.h"  // assets_root(): the folder Sprite::load reads from

namespace engine {

class Sprite {
public:
    // A picture of the assets folder, path relative to it ("pictures/balls/ball_0.png"). Pictures of the same
    // path share one Sprite (and one decode) while any holder keeps it.
    static std::shared_ptr<Sprite> load(const std::string& asset_path);
    // A picture already decoded (a texture fetched from the web, a generated picture); `name` is for logs.
    static std::shared_ptr<Sprite> from_picture(std::string name, Picture picture);

    explicit Sprite(std::string asset_path);
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    const std::string& asset_path() const { return m_path; }
    // The pixels: decoded on the first call (main thread). A missing or broken file logs one error line and
    // gives an empty picture (renderers then draw the plain colour).
    const Picture& picture() const;
    bool is_decoded() const { return m_decoded; }
    // Pixel size of the picture (decodes it); 0 x 0 when it could not be read.
    glm::ivec2 pixel_size() const;
    // Width / height; 1 for an empty picture.
    float aspect() const;
    // Unique per Sprite in the process: a key for renderer texture caches.
    std::uint64_t serial() const { return m_serial; }

private:
    std::string m_path;
    mutable Picture m_picture;
    mutable bool m_decoded = false;
    std::uint64_t m_serial;
};

}  // namespace engine
