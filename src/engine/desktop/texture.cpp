// Texture uploads. Rows arrive top first and are kept that way: the shaders flip v where they need to.
#include "engine/desktop/texture.h"

#include <algorithm>

#include "engine/io/picture.h"

namespace engine::gl {

std::vector<std::uint8_t> half_size(int width, int height, const std::uint8_t* rgba) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    // A side already 1 pixel long averages along the other side only; an odd side's last row or column is left out.
    const int step_x = width > 1 ? 1 : 0, step_y = height > 1 ? 1 : 0;
    std::vector<std::uint8_t> half(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* top = rgba + static_cast<std::size_t>(2 * y) * static_cast<std::size_t>(width) * 4;
        const std::uint8_t* bottom = top + static_cast<std::size_t>(step_y) * static_cast<std::size_t>(width) * 4;
        std::uint8_t* out = half.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            const std::size_t left = static_cast<std::size_t>(2 * x) * 4;
            const std::size_t right = left + static_cast<std::size_t>(step_x) * 4;
            for (std::size_t c = 0; c < 4; ++c) {
                const int sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                out[static_cast<std::size_t>(x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        reset();
        m_id = other.m_id;
        m_width = other.m_width;
        m_height = other.m_height;
        other.m_id = 0;
        other.m_width = other.m_height = 0;
    }
    return *this;
}

void Texture::upload(int width, int height, const std::uint8_t* rgba, bool mipmaps) {
    if (!m_id) glGenTextures(1, &m_id);
    m_width = width;
    m_height = height;
    glBindTexture(GL_TEXTURE_2D, m_id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
#if defined(__EMSCRIPTEN__)
        glGenerateMipmap(GL_TEXTURE_2D);
#else
        // The levels are made here: the driver makes them with a blit whose shaders software GL (llvmpipe)
        // compiles again in every process, about 100 ms before the first picture could show.
        std::vector<std::uint8_t> level;
        for (int l = 1, w = width, h = height; w > 1 || h > 1; ++l) {
            level = half_size(w, h, l == 1 ? rgba : level.data());
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        }
#endif
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
}

void Texture::upload(const Picture& picture, bool mipmaps) {
    if (picture.empty()) return;
    upload(picture.width, picture.height, picture.rgba.data(), mipmaps);
}

void Texture::reset() {
    if (m_id) glDeleteTextures(1, &m_id);
    m_id = 0;
    m_width = m_height = 0;
}

}  // namespace engine::gl
