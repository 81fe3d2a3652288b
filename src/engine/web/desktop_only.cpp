// What the page leaves to the desktop game: MP3 decoding of our own (the browser decodes songs), and reading
// and converting the player's songs and making their beat maps (importing songs is not offered in the page).
#include "beatmap/audio_decode.h"
#include "beatmap/audio_transcode.h"
#include "beatmap/beat_map_maker.h"
#include "engine/audio/mp3_stream.h"

namespace engine {

std::unique_ptr<Mp3Stream> Mp3Stream::open(const std::string& path, std::string* error) {
    if (error) *error = "MP3s are decoded by the browser: " + path;
    return nullptr;
}
Mp3Stream::~Mp3Stream() = default;
std::size_t Mp3Stream::read(float*, std::size_t) { return 0; }
bool Mp3Stream::seek(std::int64_t) { return false; }
std::int64_t Mp3Stream::scan_length() { return -1; }

}  // namespace engine

namespace beatmap {

MadeBeatMap make_beat_map(std::span<const std::uint8_t>, const std::function<void(double)>&, const HopRules&) {
    MadeBeatMap made;
    made.status = MakeStatus::NotMp3;
    made.message = "Importing songs needs the desktop game.";
    return made;
}

std::string beat_map_text(const std::vector<double>&) { return {}; }

double mp3_seconds(std::span<const std::uint8_t>) { return -1.0; }
bool looks_like_mp3(std::span<const std::uint8_t>) { return false; }

TranscodedSong transcode_to_mp3(const std::filesystem::path&, const std::function<void(double)>&) {
    TranscodedSong song;
    song.error = "importing songs needs the desktop game";
    return song;
}

}  // namespace beatmap
