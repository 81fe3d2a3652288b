// Framebuffer read-back and PNG writing (Debian's libstb carries the stb implementations).
#include "engine/desktop/screenshot.h"

#include <GL/glew.h>
#include <stb/stb_image_write.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

Picture read_pixels(const PixelRect& area) {
    Picture picture;
    if (area.width <= 0 || area.height <= 0) return picture;
    picture.width = area.width;
    picture.height = area.height;
    picture.rgba.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    // OpenGL hands rows bottom first.
    const std::size_t row = static_cast<std::size_t>(area.width) * 4;
    for (int y = 0; y < area.height / 2; ++y) {
        auto top = picture.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row);
        auto bottom = picture.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(area.height - 1 - y) * row);
        std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(row), bottom);
    }
    // The window has no use for alpha; a picture viewer should not show it see-through.
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
}

bool write_png(const std::string& path, const Picture& picture) {
    if (picture.empty()) {
        log::error("Screenshot: nothing to write to " + path);
        return false;
    }
    int ok = stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4);
    if (!ok) {
        log::error("Screenshot: cannot write " + path);
        return false;
    }
    log::info("Screenshot: wrote " + path);
    return true;
}

}  // namespace engine
