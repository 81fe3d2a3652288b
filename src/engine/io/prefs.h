// The key-value preferences store: string values by key, kept in one JSON file written atomically.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/service_slot.h"

namespace engine {

// Values live in memory; save() writes them all to `<data_dir>/<file_name>` by writing a temporary file in
// the same folder, syncing it to disk and renaming it over the old one, so a crash leaves either the old file
// or the new one, never half of one. A file whose text is not a JSON object is moved aside (never deleted)
// and the store starts empty. A file or data folder that cannot be read at all (permissions, a failing disk)
// is left alone: the store starts empty and never saves this run, so it cannot overwrite what it could not
// read. A value nested too deep, or a key given twice (every copy), is left out with one error line while the
// other values are read; the file is first copied aside the same way. Every operation may be called from any
// thread.
class Prefs {
public:
    static constexpr const char* k_default_file_name = "prefs.json";

    // Memory only: nothing is loaded and save() writes nothing (tests of game code, the fallback store).
    Prefs();

    // Loads the file if there is one. The folder is created on the first save when missing.
    explicit Prefs(std::filesystem::path data_dir, std::string file_name = k_default_file_name);

    // Saves unsaved changes, so a clean shutdown never loses a value.
    ~Prefs();

    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    std::string get_string(const std::string& key, const std::string& fallback = {}) const;
    void set_string(const std::string& key, std::string value);
    bool has_key(const std::string& key) const;
    // True when the file held this key's value as some other JSON type than a string; the value then reads
    // as that JSON's text, until it is set again.
    bool was_not_a_string(const std::string& key) const;
    // Keeps `text` under `key`, or under key_2, key_3, ...: the first that is free or already holds this very
    // text, so an earlier backup is never overwritten and the same text is kept once. Returns the key used.
    std::string set_backup(const std::string& key, const std::string& text);
    void delete_key(const std::string& key);
    void delete_all();

    // Writes the values when they changed since the last good save. False (with an error log line, once for
    // the same failure in a row) when the file could not be written or saving is blocked; the previous file
    // is then untouched and the changes stay pending.
    bool save();

    bool has_unsaved_changes() const;

    // Empty for a memory-only store.
    const std::filesystem::path& file_path() const { return m_path; }

    // What a prefs file holds: its values, which of them were some other JSON type than a string, and the
    // members left out (nested too deep, a key given twice), each said as `"key" why`.
    struct Contents {
        std::map<std::string, std::string> values;
        std::set<std::string> not_strings;
        std::vector<std::string> refused;
    };
    // Reads a prefs file's text; empty, or what is wrong with it ("is not JSON (...)", "is not a JSON object").
    static std::string parse_text(std::string_view text, Contents& out);
    // Replaces `path` by `text` through write-sync-rename, so a crash leaves the old file or the new one; the
    // folder is made when missing. False and the reason in `error` when it fails (the old file is kept).
    static bool write_atomically(const std::filesystem::path& path, const std::string& text, std::string& error);

private:
    void load();
    bool write_file(const std::string& text, std::string& error) const;

    std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_not_strings;
    std::string m_last_error;  // of the last failed save; empty after a good one
    bool m_dirty = false;
    // Set when an unreadable file could not be moved aside: saving would then destroy it.
    bool m_saving_blocked = false;
};

// The store the game reads and writes. The app sets it at start-up; until then (and in tests that set none)
// a memory-only store stands in, with one warning line on first use.
ServiceSlot<Prefs>& prefs_slot();
inline Prefs& prefs() { return prefs_slot().get(); }
// Does not take ownership; the app keeps its store alive until it clears this with nullptr.
inline void set_prefs(Prefs* store) { prefs_slot().set(store); }
// Sets a store for one scope (a test) and puts the previous one back.
using ScopedPrefs = ScopedService<Prefs, prefs_slot>;

}  // namespace engine
