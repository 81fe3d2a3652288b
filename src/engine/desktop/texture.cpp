// Texture uploads. Rows arrive top first and are kept that way: the shaders flip v where they need to.
#include "engine/desktop/texture.h"

#include "engine/io/picture.h"

namespace engine::gl {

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
        glGenerateMipmap(GL_TEXTURE_2D);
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
