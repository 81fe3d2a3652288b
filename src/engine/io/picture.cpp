// Picture decoding through Debian's libstb (which already holds the stb_image implementation).
#include "engine/io/picture.h"

#include <climits>
#include <mutex>

#include <stb_image.h>

namespace engine {
namespace {
// stb_image keeps its failure reason in a global unless built thread-local; one decode at a time keeps the
// reason matched to its picture. Icons and backdrops are small, so the queue is short.
std::mutex g_stb_mutex;
}  // namespace

bool decode_picture(std::span<const std::uint8_t> bytes, Picture& out, std::string* error) {
    out = Picture{};
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        if (error) *error = bytes.empty() ? "no picture data" : "picture data too large";
        return false;
    }
    std::lock_guard lock(g_stb_mutex);
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        if (error) *error = std::string("not a picture: ") + stbi_failure_reason();
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace engine
