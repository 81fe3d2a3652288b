// The import of an MP3: read, refuse what cannot be played, make the beat map, write the files, list it.
#include "data/song_import.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "beatmap/beat_map_maker.h"
#include "data/my_songs.h"
#include "engine/io/json.h"

namespace song_import {
namespace {

// Files larger than this are not songs anyone hops through (an hour at 320 kbit/s is 144 MB).
constexpr std::uintmax_t k_max_bytes = 200ull * 1024 * 1024;

Result refused(std::string message) {
    Result r;
    r.message = std::move(message);
    return r;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Files written under temporary names, renamed into place together, or all removed.
class Staging {
public:
    explicit Staging(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    ~Staging() {
        std::error_code ignored;
        for (const auto& [temp, final_name] : m_files) std::filesystem::remove(temp, ignored);
        for (const auto& done : m_placed)
            if (!m_kept) std::filesystem::remove(done, ignored);
    }
    bool add(const std::string& name, std::string_view bytes, std::string& error) {
        const std::filesystem::path temp = m_folder / ("." + name + ".importing");
        m_files.emplace_back(temp, m_folder / name);
        return write_file(temp, bytes, error);
    }
    bool place(std::string& error) {
        for (const auto& [temp, final_name] : m_files) {
            std::error_code ec;
            std::filesystem::rename(temp, final_name, ec);
            if (ec) {
                error = fmt::format("cannot place {}: {}", final_name.string(), ec.message());
                return false;
            }
            m_placed.push_back(final_name);
        }
        m_files.clear();
        return true;
    }
    void keep() { m_kept = true; }

private:
    std::filesystem::path m_folder;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> m_files;
    std::vector<std::filesystem::path> m_placed;
    bool m_kept = false;
};

Result describe(const my_songs::Entry& e, int index, Outcome outcome) {
    Result r;
    r.outcome = outcome;
    r.song = my_songs::k_first_song + index;
    r.nameid = e.Nameid;
    r.title = e.title;
    r.beats = e.beats;
    r.tempo_bpm = e.tempo_bpm;
    r.seconds = e.seconds;
    return r;
}

}  // namespace

std::string audio_hash(const std::string& bytes) {
    std::size_t begin = 0, end = bytes.size();
    // ID3v2 at the front: "ID3", version, flags, then a 28-bit size in four 7-bit bytes (+10 header, +10 footer).
    if (end >= 10 && bytes.compare(0, 3, "ID3") == 0) {
        const auto b = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])); };
        const std::size_t size = (b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9);
        const bool footer = (b(5) & 0x10) != 0;
        begin = std::min(end, 10 + size + (footer ? 10 : 0));
    }
    if (end - begin >= 128 && bytes.compare(end - 128, 3, "TAG") == 0) end -= 128;  // ID3v1 at the back
    // FNV-1a, 64 bits: stable everywhere, and enough to tell one player's songs apart.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = begin; i < end; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 0x100000001b3ull;
    }
    return fmt::format("{:016x}", h);
}

std::string Result::json_line() const {
    nlohmann::ordered_json j;
    j["song"] = song;
    j["nameid"] = nameid;
    j["title"] = title;
    j["beats"] = beats;
    j["tempo_bpm"] = std::round(tempo_bpm * 10.0) / 10.0;
    j["seconds"] = std::round(seconds * 1000.0) / 1000.0;
    return engine::json::dump(j);
}

Result import_file(const Request& request, const std::filesystem::path& songs_folder,
                   const std::function<void(double)>& progress) {
    const std::string shown = request.file.filename().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(request.file, ec))
        return refused(fmt::format("Cannot import \"{}\": there is no such file.", request.file.string()));
    const std::uintmax_t size = std::filesystem::file_size(request.file, ec);
    if (ec || size > k_max_bytes)
        return refused(fmt::format("Cannot import \"{}\": {}.", shown, ec ? ec.message() : "the file is too large"));
    std::string bytes;
    {
        std::ifstream in(request.file, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        if (!in && !in.eof()) return refused(fmt::format("Cannot import \"{}\": the file cannot be read.", shown));
        bytes = buffer.str();
    }

    const std::string hash = audio_hash(bytes);
    std::vector<my_songs::Entry> list = my_songs::read_list(songs_folder);
    // A listed song whose files were taken away keeps its number and gets its files again.
    std::optional<std::size_t> repair;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].hash != hash) continue;
        if (!std::filesystem::exists(songs_folder / (list[i].Nameid + ".mp3"), ec) ||
            !std::filesystem::exists(songs_folder / (list[i].Nameid + ".txt"), ec)) {
            repair = i;
            break;
        }
        Result r = describe(list[i], static_cast<int>(i), Outcome::AlreadyImported);
        r.message = fmt::format("\"{}\" is already imported as \"{}\": play it as song {}.", shown, list[i].title,
                                r.song);
        return r;
    }

    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const beatmap::MadeBeatMap made = beatmap::make_beat_map(std::span(data, bytes.size()), progress);
    if (!made.ok()) return refused(fmt::format("Cannot import \"{}\": {}", shown, made.message));

    my_songs::Entry entry;
    entry.hash = hash;
    entry.Nameid = "my_" + hash;
    entry.title = request.title.value_or(made.title.empty() ? request.file.stem().string() : made.title);
    entry.artist = request.artist.value_or(made.artist);
    entry.seconds = made.seconds;
    entry.tempo_bpm = made.tempo_bpm;
    entry.beats = static_cast<int>(made.hops.size());

    std::filesystem::create_directories(songs_folder, ec);
    std::string error;
    Staging staging(songs_folder);
    const bool written = !ec && staging.add(entry.Nameid + ".mp3", bytes, error) &&
                         staging.add(entry.Nameid + ".txt", beatmap::beat_map_text(made.hops), error) &&
                         staging.add(entry.Nameid + ".beats.txt", beatmap::beat_map_text(made.beats), error) &&
                         staging.place(error);
    const std::size_t index = repair.value_or(list.size());
    if (repair) {
        list[index] = entry;
    } else {
        list.push_back(entry);
    }
    // The list last: until it names the song, the files are strays that the next import of it replaces.
    if (!written || !my_songs::write_list(songs_folder, list, error))
        return refused(fmt::format("Cannot import \"{}\": the data folder {} is not writable ({}).", shown,
                                   songs_folder.parent_path().string(), ec ? ec.message() : error));
    staging.keep();
    Result r = describe(entry, static_cast<int>(index), Outcome::Imported);
    r.message = fmt::format("Imported \"{}\" as song {}: {} hops at {:.0f} bpm.", entry.title, r.song, r.beats,
                            r.tempo_bpm);
    return r;
}

}  // namespace song_import
