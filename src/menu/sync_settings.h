// The player's sync offsets, kept in the data folder's settings file: how much later than the song clock they
// hear the music (audio) and see the picture (visual). Applied to the audio output's clock and the frames'
// moment.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/io/json.h"

namespace engine {
class World;
}

struct SyncOffsets {
    double audio_offset_ms = 0.0;
    double visual_offset_ms = 0.0;
    ENGINE_JSON_RECORD(SyncOffsets, audio_offset_ms, visual_offset_ms)
};

namespace sync_settings {

inline constexpr const char* k_file = "settings.json";
// Offsets beyond this (milliseconds, either way) are no player's machine: a file holding one is corrupt.
inline constexpr double k_limit_ms = 1000.0;

// The file in `folder`; a missing file gives the defaults quietly, a corrupt one (not JSON, wrong types,
// offsets out of range) one log line and the defaults.
SyncOffsets load(const std::filesystem::path& folder);
// Written atomically (a crash leaves the old file or the new one); false with a log line when it fails.
bool save(const std::filesystem::path& folder, const SyncOffsets& offsets);

// The offsets in force for this run (the file's, or the command line's for a run).
SyncOffsets& current();
// Hands `offsets` to the world's audio output (its clock) and frame time (the shown moment), and makes them current.
void apply(engine::World& world, const SyncOffsets& offsets);

}  // namespace sync_settings
