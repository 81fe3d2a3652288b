// A decoded picture: 8-bit RGBA pixels, rows from the top, as the loader hands them to the renderer and the UI.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row 0 is the top row

    bool empty() const { return width <= 0 || height <= 0; }
};

// Decodes PNG or JPEG bytes (anything stb_image reads). False with a one-line reason in *error when the
// bytes are not a picture; `out` is then left empty. Safe to call from several threads at once.
bool decode_picture(std::span<const std::uint8_t> bytes, Picture& out, std::string* error = nullptr);

}  // namespace engine
