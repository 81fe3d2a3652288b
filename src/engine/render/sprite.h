// A picture the renderer and the UI draw: a file of the assets folder decoded on first use, a picture in memory,
// or one made by code on first use.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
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
    // A picture of a known size made by `make`, which fills a picture already sized width x height: at once
    // where pictures are drawn (the scene's build pays for it, not the frame that first shows it), on the first
    // call of picture() (main thread) once set_drawing(false) said nothing draws (headless: never made).
    static std::shared_ptr<Sprite> generated(std::string name, int width, int height,
                                             std::function<void(Picture&)> make);
    // Whether anything in this process draws pictures; true until a backend that draws nothing says otherwise.
    static void set_drawing(bool drawing);

    explicit Sprite(std::string asset_path);
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    const std::string& asset_path() const { return m_path; }
    // The pixels: decoded on the first call (main thread). A missing or broken file logs one error line and
    // gives an empty picture (renderers then draw the plain colour).
    const Picture& picture() const;
    bool is_decoded() const { return m_decoded; }
    // Pixel size of the picture (decodes a file's, not a generated one's); 0 x 0 when it could not be read.
    glm::ivec2 pixel_size() const;
    // Width / height; 1 for an empty picture.
    float aspect() const;
    // Unique per Sprite in the process: a key for renderer texture caches.
    std::uint64_t serial() const { return m_serial; }

private:
    std::string m_path;
    mutable Picture m_picture;
    mutable bool m_decoded = false;
    mutable std::function<void(Picture&)> m_make;  // a generated picture's maker, until it has run
    glm::ivec2 m_generated_size{0};
    std::uint64_t m_serial;
};

}  // namespace engine
