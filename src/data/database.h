// The data holder: the player record, the song and ball catalogues and the favourites, shared by every screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/base_character.h"
#include "data/base_song.h"
#include "data/data_config.h"
#include "data/my_songs.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

// One per app run, on an object that survives scene loads. At creation it reads the catalogues and loads the
// stored record (or builds a new one), so it must be created before any menu or game object reads it.
// The record is written to the prefs store when the app goes to the background or quits; nothing else
// writes it.
class database : public engine::ComponentOf<database> {
public:
    // The shared holder; null before the first holder is created and after it is destroyed.
    static inline engine::Handle<database> Instance;

    static constexpr const char* k_record_key = "dataconfig";
    // A stored record that cannot be read is moved here (or to "dataconfig_backup_2", "_3", ... when taken).
    static constexpr const char* k_backup_key = "dataconfig_backup";

    DataConfig dataConfig;
    std::vector<baseSong> BaseSong;      // song catalogue; entry i has id i
    std::vector<baseCharacter> baseNV;  // ball catalogue; entry i has charIndex i
    int PlayerSelected = 0;
    std::vector<int> listFavorite;  // song indexes marked as favourite, in marking order; memory only
    // The player's imported songs, numbered from my_songs::k_first_song; their progress is kept beside the
    // record, never in it.
    my_songs::Book mySongs;

    // Catalogues are read from this folder at creation (catalogue::catalogue_path() when empty).
    std::string catalogue_dir;

    database() = default;
    explicit database(std::string catalogue_folder) : catalogue_dir(std::move(catalogue_folder)) {}

    // Best-of star result for the song lastSongPlay; allstar follows so it stays the sum of the best stars.
    // Stars are 0 to 3: other values are clamped, with a warning.
    void checkStar(int _star);
    // Best-of score for the song lastSongPlay.
    void checkScore(int _score);

    // Catalogue and record entries by index; null when the index is outside the list (a stored record may
    // be longer than a shrunken catalogue, a broken catalogue file reads as empty). Numbers from
    // my_songs::k_first_song on are the imported songs.
    const baseSong* find_song(int index) const;
    const baseCharacter* find_ball(int index) const;
    DataSongBase* find_song_record(int index);
    DataNV* find_ball_record(int index);

    // The record in a stored text, or nullopt with the reason in *error: not JSON, or a value of the wrong
    // type anywhere (the outer type included).
    static std::optional<DataConfig> parse_record(const std::string& text, std::string* error = nullptr);

    // True once a record was loaded or built at creation; only then do pause and quit write it.
    bool has_record() const { return m_loaded; }

    void on_create() override;
    void on_destroy() override;
    void on_app_pause(bool paused) override;
    void on_app_quit() override;
    // Writes the record to the prefs store now (a loaded one only; an unchanged record writes nothing). Pause
    // and quit do; the page also does once a second, since a browser tab can be closed or reloaded without
    // going to the background.
    void save_record();

private:
    void load_record();
    void build_new_record();
    void merge_with_catalogues();
    void repair_indexes();
    void mend_star_total();
    void keep_unreadable_text(const std::string& text, const std::string& reason);

    bool m_loaded = false;
    int m_last_catalogue_song = 0;  // what the record keeps as lastSongPlay while an imported song plays
};
