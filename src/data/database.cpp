// The data holder: loading, building and merging the player record, the best-of rules, saving.
#include "data/database.h"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

#include "data/catalogue.h"
#include "data/counts.h"
#include "data/json_shape.h"
#include "data/stored_values.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/json.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"

namespace {

DataSongBase record_of(const baseSong& song) {
    DataSongBase e;
    e.id = song.id;
    e.nameSong = song.nameSong;
    e.unlock = song.typeUnlock.empty();
    e.typersong = song.typerSong;
    return e;
}

DataNV record_of(const baseCharacter& ball) {
    DataNV e;
    e.nameCharacter = ball.nameCharacter;
    e.charIndex = ball.charIndex;
    e.price = ball.price;
    e.lockType = ball.lockType;
    e.Unlock = ball.lockType == 0;
    return e;
}

// The type of every stored value, taken from the record itself (one entry in each list).
nlohmann::json record_shape() {
    DataConfig shape;
    shape.dataSong.emplace_back();
    shape.dataNV.emplace_back();
    return shape;
}

template <class List>
bool in_range(const List& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

}  // namespace

void database::on_create() {
    if (Instance && Instance.get() != this) {
        engine::log::warning(fmt::format("database: a second data holder on \"{}\" is ignored; the first one keeps "
                                         "the record",
                                         object()->name()));
        return;
    }
    Instance = this;
    world().keep_across_loads(object());

    const std::string folder = catalogue_dir.empty() ? catalogue::catalogue_path() : catalogue_dir;
    BaseSong = catalogue::read_songs(folder + "/" + catalogue::k_songs_file);
    baseNV = catalogue::read_balls(folder + "/" + catalogue::k_balls_file);
    load_record();
    m_last_catalogue_song = dataConfig.lastSongPlay;
    mySongs = my_songs::load(engine::prefs());
    mend_star_total();
}

void database::on_destroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void database::on_app_pause(bool paused) {
    if (paused) save_record();
}

void database::on_app_quit() { save_record(); }

void database::load_record() {
    const std::string text = engine::prefs().get_string(k_record_key);
    if (text.empty()) {
        build_new_record();
        m_loaded = true;
        return;
    }
    if (engine::prefs().was_not_a_string(k_record_key)) {
        // The record is always stored as a string of JSON; anything else was not written by us.
        keep_unreadable_text(text, "the stored value is not a string of JSON");
        build_new_record();
        m_loaded = true;
        return;
    }

    std::string error;
    std::optional<DataConfig> stored = parse_record(text, &error);
    if (!stored) {
        keep_unreadable_text(text, error);
        build_new_record();
        m_loaded = true;
        return;
    }

    dataConfig = std::move(*stored);
    StoredValueMends mends;
    for (std::size_t i = 0; i < dataConfig.dataSong.size(); ++i) {
        DataSongBase& e = dataConfig.dataSong[i];
        const std::string where = fmt::format("dataSong[{}]", i);
        // Entry i is catalogue song i; entries past the catalogue's end are kept as they are, and not shown.
        if (i < BaseSong.size()) mends.mend_number(where + ".id", e.id, static_cast<int>(i));
        mends.mend_song(where, e.star, e.score);
    }
    if (!mends.empty())
        engine::log::warning(fmt::format("database: stored values out of range were mended: {}", mends.text()));
    merge_with_catalogues();
    repair_indexes();
    m_loaded = true;
}

std::optional<DataConfig> database::parse_record(const std::string& text, std::string* error) {
    std::string why;
    auto tree = engine::json::parse(text, &why);
    if (tree && json_shape::matches(record_shape(), *tree, &why)) {
        try {
            return tree->get<DataConfig>();
        } catch (const nlohmann::json::exception& e) {
            why = e.what();
        }
    }
    if (error) *error = why;
    return std::nullopt;
}

void database::build_new_record() {
    dataConfig = DataConfig{};
    for (const baseSong& song : BaseSong) dataConfig.dataSong.push_back(record_of(song));
    for (const baseCharacter& ball : baseNV) dataConfig.dataNV.push_back(record_of(ball));
    PlayerSelected = 0;
}

// Catalogues only grow at their end, so a shorter record gets the new entries and keeps its own untouched.
// A longer one (a catalogue that shrank, or failed to read) keeps its extra entries: they are the player's.
void database::merge_with_catalogues() {
    auto& songs = dataConfig.dataSong;
    for (std::size_t i = songs.size(); i < BaseSong.size(); ++i) songs.push_back(record_of(BaseSong[i]));
    if (songs.size() > BaseSong.size())
        engine::log::warning(fmt::format("database: the record has {} songs but the catalogue {}; the extra "
                                         "entries are kept and not shown",
                                         songs.size(), BaseSong.size()));

    auto& balls = dataConfig.dataNV;
    for (std::size_t i = balls.size(); i < baseNV.size(); ++i) balls.push_back(record_of(baseNV[i]));
    if (balls.size() > baseNV.size())
        engine::log::warning(fmt::format("database: the record has {} balls but the catalogue {}; the extra "
                                         "entries are kept and not shown",
                                         balls.size(), baseNV.size()));
}

// Every screen indexes the catalogue and the record with lastSongPlay and CharacterCurrent, so both must point
// into both lists.
void database::repair_indexes() {
    auto usable = [](int index, std::size_t a, std::size_t b) {
        return index >= 0 && static_cast<std::size_t>(index) < std::min(a, b);
    };
    if (dataConfig.lastSongPlay != 0 &&
        !usable(dataConfig.lastSongPlay, dataConfig.dataSong.size(), BaseSong.size())) {
        engine::log::warning(
            fmt::format("database: lastSongPlay {} names no song; reset to 0", dataConfig.lastSongPlay));
        dataConfig.lastSongPlay = 0;
    }
    if (dataConfig.CharacterCurrent != 0 &&
        !usable(dataConfig.CharacterCurrent, dataConfig.dataNV.size(), baseNV.size())) {
        engine::log::warning(
            fmt::format("database: CharacterCurrent {} names no ball; reset to 0", dataConfig.CharacterCurrent));
        dataConfig.CharacterCurrent = 0;
    }
}

// allstar also counts the stars won on the player's own songs, whose progress is kept apart from the record
// (and may outlive their listing), so only a total below the stars the held songs show is broken.
void database::mend_star_total() {
    long long sum = 0;
    for (const DataSongBase& e : dataConfig.dataSong) sum += e.star;
    for (const DataSongBase& e : mySongs.records) sum += e.star;
    if (dataConfig.allstar < sum) {
        engine::log::warning(fmt::format("database: allstar {} is below the songs' best stars ({}); raised to them",
                                         dataConfig.allstar, sum));
        dataConfig.allstar = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    }
}

// The player's text is never dropped: it stays under a backup key (a numbered one if an earlier, different
// unreadable record already holds the first) until someone can look at it.
void database::keep_unreadable_text(const std::string& text, const std::string& reason) {
    const std::string key = engine::prefs().set_backup(k_backup_key, text);
    engine::log::error(fmt::format("database: the stored record under \"{}\" cannot be read ({}); it is kept "
                                   "under \"{}\" and a new record is built",
                                   k_record_key, reason, key));
}

void database::save_record() {
    if (!m_loaded) return;
    engine::Prefs& store = engine::prefs();
    // lastSongPlay is a catalogue index in the stored record: an imported song playing now is not written.
    DataConfig stored = dataConfig;
    if (stored.lastSongPlay >= my_songs::k_first_song) {
        stored.lastSongPlay = m_last_catalogue_song;
    } else {
        m_last_catalogue_song = stored.lastSongPlay;
    }
    store.set_string(k_record_key, engine::json::write_record(stored));
    my_songs::save(mySongs, store);
    // On a phone the app may be killed while in the background: the record must be on disk now.
    store.save();
}

void database::checkStar(int _star) {
    DataSongBase* e = find_song_record(dataConfig.lastSongPlay);
    if (!e) {
        engine::log::warning(fmt::format("database: checkStar for song {}, which the record does not hold",
                                         dataConfig.lastSongPlay));
        return;
    }
    const int star = std::clamp(_star, 0, 3);
    if (star != _star) engine::log::warning(fmt::format("database: checkStar({}) counted as {}", _star, star));
    if (e->star >= star) return;
    dataConfig.allstar = saturating_add(dataConfig.allstar, star - e->star);
    e->star = star;
}

void database::checkScore(int _score) {
    DataSongBase* e = find_song_record(dataConfig.lastSongPlay);
    if (!e) {
        engine::log::warning(fmt::format("database: checkScore for song {}, which the record does not hold",
                                         dataConfig.lastSongPlay));
        return;
    }
    if (e->score < _score) e->score = _score;
}

const baseSong* database::find_song(int index) const {
    if (index >= my_songs::k_first_song) return mySongs.find_song(index);
    return in_range(BaseSong, index) ? &BaseSong[index] : nullptr;
}

const baseCharacter* database::find_ball(int index) const { return in_range(baseNV, index) ? &baseNV[index] : nullptr; }

DataSongBase* database::find_song_record(int index) {
    if (index >= my_songs::k_first_song) return mySongs.find_record(index);
    return in_range(dataConfig.dataSong, index) ? &dataConfig.dataSong[index] : nullptr;
}

DataNV* database::find_ball_record(int index) {
    return in_range(dataConfig.dataNV, index) ? &dataConfig.dataNV[index] : nullptr;
}
