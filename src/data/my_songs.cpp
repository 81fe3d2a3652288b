// The player's imported songs: the list file, the progress record, the plain-name rule.
#include "data/my_songs.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "data/json_shape.h"
#include "data/stored_values.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"
#include "engine/platform/paths.h"

namespace my_songs {

std::filesystem::path folder() { return engine::data_dir() / k_folder; }

bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

std::vector<Entry> read_list(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / k_list_file;
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<Entry> list;
    std::string error;
    if (!engine::json::read_record(text.str(), list, &error)) {
        engine::log::error(fmt::format("My songs: {} cannot be read ({}); no imported songs are shown", file.string(),
                                       error));
        return {};
    }
    // A hand-edited list must not lead the game outside the songs folder.
    std::erase_if(list, [&](const Entry& e) {
        if (is_plain_name(e.Nameid)) return false;
        engine::log::warning(fmt::format("My songs: \"{}\" in {} is not a plain file name; left out", e.Nameid,
                                         file.string()));
        return true;
    });
    return list;
}

bool write_list(const std::filesystem::path& dir, const std::vector<Entry>& list, std::string& error) {
    const std::filesystem::path file = dir / k_list_file;
    const std::filesystem::path temp = dir / (std::string(k_list_file) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        nlohmann::ordered_json j = list;
        out << engine::json::dump(j) << "\n";
        out.flush();
        if (!out) {
            error = "cannot write " + temp.string();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = fmt::format("cannot replace {}: {}", file.string(), ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

baseSong song_of(const Entry& entry, int index) {
    baseSong song;
    song.nameSong = entry.title;
    song.nameBand = entry.artist;
    song.id = k_first_song + index;
    song.Nameid = entry.Nameid;
    song.typerSong = k_genre;
    return song;
}

const baseSong* Book::find_song(int number) const {
    const int i = number - k_first_song;
    return i >= 0 && i < static_cast<int>(songs.size()) ? &songs[static_cast<std::size_t>(i)] : nullptr;
}

DataSongBase* Book::find_record(int number) {
    const int i = number - k_first_song;
    return i >= 0 && i < static_cast<int>(records.size()) ? &records[static_cast<std::size_t>(i)] : nullptr;
}

namespace {

std::string backup_key() { return std::string(k_progress_key) + "_backup"; }

// The progress of every imported song by hash. Text that cannot be read is kept aside, never dropped (the
// player's stars are in there), and taken off the progress key so that it is reported once.
nlohmann::json stored_progress(engine::Prefs& store) {
    const std::string text = store.get_string(k_progress_key);
    if (text.empty()) return nlohmann::json::object();
    std::string error;
    auto tree = engine::json::parse(text, &error);
    if (tree && tree->is_object()) return std::move(*tree);
    const std::string key = store.set_backup(backup_key(), text);
    store.delete_key(k_progress_key);
    engine::log::error(fmt::format("My songs: the progress under \"{}\" cannot be read ({}); it is kept under "
                                   "\"{}\"",
                                   k_progress_key, tree ? "not an object" : error, key));
    return nlohmann::json::object();
}

// Songs and records for the entries that have none yet. An entry's progress of the wrong form is kept aside
// whole (the song starts again); values out of range are mended; each with one line for the whole book.
void fill(Book& book, const nlohmann::json& progress, engine::Prefs* store) {
    static const nlohmann::json shape = Progress{};
    nlohmann::json unreadable = nlohmann::json::object();
    std::string first_title, first_error;
    StoredValueMends mends;
    for (std::size_t i = book.songs.size(); i < book.entries.size(); ++i) {
        const Entry& e = book.entries[i];
        book.songs.push_back(song_of(e, static_cast<int>(i)));
        DataSongBase record;
        record.id = book.songs.back().id;
        record.nameSong = e.title;
        record.unlock = true;
        record.typersong = k_genre;
        Progress p;
        if (auto it = progress.find(e.hash); it != progress.end()) {
            std::string error;
            if (json_shape::matches(shape, *it, &error)) {
                p = it->get<Progress>();
                mends.mend_song(engine::json::key_text(e.title), p.star, p.score);
            } else {
                if (first_error.empty()) {
                    first_title = engine::json::key_text(e.title);
                    first_error = error;
                }
                unreadable[e.hash] = *it;
            }
        }
        record.star = p.star;
        record.score = p.score;
        record.like = p.like;
        book.records.push_back(record);
    }
    if (!unreadable.empty() && store) {
        const std::string key = store->set_backup(backup_key(), engine::json::dump(unreadable));
        const std::string more = unreadable.size() > 1 ? fmt::format(" and {} more", unreadable.size() - 1) : "";
        engine::log::error(fmt::format("My songs: the progress of {}{} cannot be read ({}); it is kept under \"{}\" "
                                       "and starts again",
                                       first_title, more, first_error, key));
    }
    if (!mends.empty())
        engine::log::warning(fmt::format("My songs: stored values out of range were mended: {}", mends.text()));
}

}  // namespace

Book load(engine::Prefs& store) {
    Book book;
    book.entries = read_list(folder());
    const nlohmann::json progress = stored_progress(store);
    fill(book, progress, &store);
    return book;
}

void add_new(Book& book) {
    std::vector<Entry> list = read_list(folder());
    for (std::size_t i = book.entries.size(); i < list.size(); ++i) book.entries.push_back(list[i]);
    fill(book, nlohmann::json::object(), nullptr);
}

void save(const Book& book, engine::Prefs& store) {
    if (book.entries.empty() && !store.has_key(k_progress_key)) return;
    nlohmann::json progress = stored_progress(store);
    for (std::size_t i = 0; i < book.entries.size() && i < book.records.size(); ++i) {
        const DataSongBase& r = book.records[i];
        nlohmann::json p = Progress{r.star, r.score, r.like};
        progress[book.entries[i].hash] = std::move(p);
    }
    store.set_string(k_progress_key, engine::json::dump(progress));
}

}  // namespace my_songs
