// An OpenGL texture made from a decoded picture or from raw RGBA pixels.
#pragma once

#include "engine/desktop/gl_api.h"

#include <cstdint>
#include <vector>

namespace engine {
struct Picture;
}

namespace engine::gl {

// The next smaller mipmap level of `width` x `height` RGBA pixels: each pixel the mean of the 2 x 2 (at a side of
// one pixel, 2 x 1) it covers, rounded; max(1, side / 2) on each side.
std::vector<std::uint8_t> half_size(int width, int height, const std::uint8_t* rgba);

class Texture {
public:
    Texture() = default;
    ~Texture() { reset(); }
    Texture(Texture&& other) noexcept { *this = static_cast<Texture&&>(other); }
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Rows from the top, 8-bit RGBA. Linear filtering with mipmaps when `mipmaps` (pictures drawn small).
    void upload(int width, int height, const std::uint8_t* rgba, bool mipmaps);
    void upload(const Picture& picture, bool mipmaps = true);
    void reset();

    bool valid() const { return m_id != 0; }
    GLuint id() const { return m_id; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    void bind(int unit = 0) const {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, m_id);
    }

private:
    GLuint m_id = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace engine::gl
