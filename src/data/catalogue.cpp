// Reading the song and ball catalogues from their JSON files.
#include "data/catalogue.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include <fmt/format.h>

#include "data/json_shape.h"
#include "engine/io/json.h"
#include "engine/io/log.h"
#include "engine/platform/paths.h"

namespace catalogue {
namespace {

std::mutex g_path_mutex;
std::string g_path;

bool read_file(const std::string& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    text = buffer.str();
    return true;
}

// Whole file or nothing: a catalogue with a hole would shift every later entry off its number.
template <class Entry>
std::vector<Entry> read_entries(const std::string& file, const char* what) {
    std::string text;
    if (!read_file(file, text)) {
        engine::log::error(fmt::format("catalogue: cannot read the {} catalogue {}; it is empty", what, file));
        return {};
    }
    std::string error;
    auto tree = engine::json::parse(text, &error);
    if (!tree) {
        engine::log::error(fmt::format("catalogue: {} is not JSON ({}); the {} catalogue is empty", file, error, what));
        return {};
    }
    if (!tree->is_array()) {
        engine::log::error(fmt::format("catalogue: {} is not an array of entries; the {} catalogue is empty", file, what));
        return {};
    }
    const nlohmann::json shape = Entry{};
    for (std::size_t i = 0; i < tree->size(); ++i) {
        if (!json_shape::matches(shape, (*tree)[i], &error)) {
            engine::log::error(
                fmt::format("catalogue: entry {} of {} is malformed ({}); the {} catalogue is empty", i, file, error, what));
            return {};
        }
    }
    try {
        return tree->get<std::vector<Entry>>();
    } catch (const nlohmann::json::exception& e) {
        engine::log::error(fmt::format("catalogue: {} cannot be read ({}); the {} catalogue is empty", file, e.what(), what));
        return {};
    }
}

}  // namespace

std::string catalogue_path() {
    std::lock_guard lock(g_path_mutex);
    return g_path.empty() ? engine::assets_root() + "/catalogue" : g_path;
}

void set_catalogue_path(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard lock(g_path_mutex);
    g_path = std::move(path);
}

std::vector<baseSong> read_songs(const std::string& file) {
    auto songs = read_entries<baseSong>(file, "song");
    for (std::size_t i = 0; i < songs.size(); ++i)
        if (songs[i].id != static_cast<int>(i))
            engine::log::warning(fmt::format("catalogue: song {} (\"{}\") in {} has id {}; a song's id is its position",
                                             i, songs[i].nameSong, file, songs[i].id));
    return songs;
}

std::vector<baseCharacter> read_balls(const std::string& file) {
    auto balls = read_entries<baseCharacter>(file, "ball");
    for (std::size_t i = 0; i < balls.size(); ++i)
        if (balls[i].charIndex != static_cast<int>(i))
            engine::log::warning(
                fmt::format("catalogue: ball {} (\"{}\") in {} has charIndex {}; a ball's charIndex is its position", i,
                            balls[i].nameCharacter, file, balls[i].charIndex));
    return balls;
}

}  // namespace catalogue
