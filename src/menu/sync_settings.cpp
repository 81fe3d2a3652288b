// The settings file: one small JSON object, read leniently, written through the prefs store's atomic write.
#include "menu/sync_settings.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "engine/audio/audio_output.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"

namespace sync_settings {

// Moves the sync offsets between the settings file, the copy held for this run and the engine.
// load and save touch only the file: what load returns takes effect once it is passed to apply,
// which updates current and hands the values to the engine. Offsets are in milliseconds here and
// in the file, and become seconds in apply.
SyncOffsets load(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / k_file;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    const auto tree = engine::json::parse(text, &error);
    SyncOffsets read;
    // Wrong syntax, a wrong type and a value out of range all end in the one catch below, so a bad
    // file gives a single log line and never half of its values.
    try {
        if (!tree) throw std::runtime_error("is not JSON (" + error + ")");
        if (!tree->is_object()) throw std::runtime_error("is not a JSON object");
        read = tree->get<SyncOffsets>();
        for (double v : {read.audio_offset_ms, read.visual_offset_ms})
            if (!std::isfinite(v) || std::abs(v) > k_limit_ms)
                throw std::runtime_error(fmt::format("holds an offset of {} ms", v));
    } catch (const std::exception& e) {
        engine::log::error(fmt::format("settings: {} {}; the sync offsets are 0", path.string(), e.what()));
        return {};
    }
    return read;
}

bool save(const std::filesystem::path& folder, const SyncOffsets& offsets) {
    std::string error;
    // The ordered kind of JSON keeps the fields in the order they are declared.
    const nlohmann::ordered_json tree = offsets;
    if (engine::Prefs::write_atomically(folder / k_file, tree.dump(2) + "\n", error)) return true;
    engine::log::error(fmt::format("settings: could not save {}: {}", (folder / k_file).string(), error));
    return false;
}

SyncOffsets& current() {
    // Both offsets are 0 until the first apply.
    static SyncOffsets offsets;
    return offsets;
}

void apply(engine::World& world, const SyncOffsets& offsets) {
    current() = offsets;
    // A world without audio output still gets its visual offset and the new current values. 35 ms
    // is handed over as 0.035 s.
    if (world.has_audio_output()) world.audio().set_audio_offset(offsets.audio_offset_ms * 1e-3);
    world.time.visual_offset = offsets.visual_offset_ms * 1e-3;
}

}  // namespace sync_settings
