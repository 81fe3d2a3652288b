// Reading the drawn picture back from OpenGL and writing it as PNG.
#pragma once

#include <string>

#include "engine/desktop/viewport.h"
#include "engine/io/picture.h"

namespace engine {

// The pixels of `area` of the current read framebuffer, rows from the top (as a picture file stores them).
Picture read_pixels(const PixelRect& area);

// PNG through stb_image_write; false with a log line when the file cannot be written.
bool write_png(const std::string& path, const Picture& picture);

}  // namespace engine
