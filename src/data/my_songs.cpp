// The player's imported songs: the list file, the progress record, the plain-name rule.
#include "data/my_songs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <unordered_set>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include "data/json_shape.h"
#include "data/stored_values.h"
#include "engine/io/log.h"
#include "engine/io/plain_text.h"
#include "engine/io/prefs.h"
#include "engine/platform/paths.h"

namespace my_songs {

std::filesystem::path folder() { return engine::data_dir() / k_folder; }

// Keeps a name to a single path component, so that joined to a folder it stays directly inside it.
// The limit of 200 counts bytes, not characters. Reading the bytes as unsigned lets UTF-8 letters
// through, which as negative chars would fall below 0x20.
bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string clean_label(std::string_view text) {
    constexpr std::size_t k_max_chars = 200;
    std::string out = engine::text::without_controls(text, k_max_chars);
    const std::size_t first = out.find_first_not_of(' ');
    // Text of spaces alone gives an empty label; without this return, substr would throw on npos.
    if (first == std::string::npos) return {};
    // For "  My song " the first letter is at 2 and the last at 8, so 8 + 1 - 2 = 7 characters are
    // kept.
    return out.substr(first, out.find_last_not_of(' ') + 1 - first);
}

namespace {

// Reads the errno of the last failed call, so it must run before another system call can replace
// it.
std::string errno_text() { return std::strerror(errno); }

// The whole file; false with the errno and its reason (the system's words) when it cannot be read.
bool read_file(const std::filesystem::path& path, std::string& text, int& code, std::string& reason) {
    // Opening a folder for reading succeeds on Linux; it is the first read that fails, with
    // EISDIR, which read_list_file turns into its own message.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        code = errno;
        reason = errno_text();
        return false;
    }
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before it delivered anything, so the same read is
            // tried again.
            if (errno == EINTR) continue;
            // Code and reason are taken before the close below, which may set errno itself.
            code = errno;
            reason = errno_text();
            ::close(fd);
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

// Numbers beyond this are not ones an import gave.
constexpr int k_last_song = 100'000'000;

}  // namespace

// Truncates the target at once, so a failure midway leaves it cut short; write_list therefore
// points this at a temporary file and never at the list itself. True means the bytes were written,
// synced and the file closed without error.
bool write_file(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        // A write may take only part of the data: if 4 of 10 bytes go out, the next round starts
        // at byte 4 with 6 left. An interrupted write leaves done as it was.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // A full disk may only show when the data reaches it.
    ok = ok && ::fsync(fd) == 0;
    if (!ok) error = fmt::format("cannot write {}: {}", path.string(), errno_text());
    // The descriptor is closed after a failure too, but a close error is reported only when
    // nothing failed earlier, so the first reason is not overwritten.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        error = fmt::format("cannot write {}: {}", path.string(), errno_text());
        ok = false;
    }
    return ok;
}

// Turns the list text into entries, removed numbers and the next free number. One bad entry does
// not cost the others: it is skipped and complete becomes false, while text that is no JSON array
// yields no entries at all.
List parse_list(std::string_view text) {
    List list;
    std::string error;
    const std::optional<nlohmann::json> tree = engine::json::parse(text, &error);
    if (!tree || !tree->is_array()) {
        list.complete = false;
        list.problem = tree ? "it is not a list" : error;
        return list;
    }
    // Every entry that can be read is kept; the others are reported once, by their place in the file.
    std::size_t left_out = 0;
    // Shared by songs and removal markers, so an entry that reuses a number already marked as
    // removed is refused as a duplicate.
    std::unordered_set<int> numbers;
    // Types are checked before reading: a number read as an int must be a whole one within range.
    static const nlohmann::json shape = Entry{};
    // Starts one below the first number, so that an empty list gives k_first_song as the next one.
    int highest = k_first_song - 1;
    for (std::size_t i = 0; i < tree->size(); ++i) {
        std::string why;
        Entry e;
        // A removed song's number: kept so that it is never given again.
        if (const nlohmann::json& item = (*tree)[i]; item.is_object() && item.value("removed", nlohmann::json()) == true) {
            const nlohmann::json number = item.value("song", nlohmann::json());
            // The range is tested as long long before the number is read as int. The insert comes
            // last, so only a number in range enters the set, and a repeated one makes the test
            // fail. A marker that fails goes on to be judged as an ordinary entry.
            if (number.is_number_integer() && number.get<long long>() >= k_first_song &&
                number.get<long long>() <= k_last_song && numbers.insert(number.get<int>()).second) {
                list.removed.push_back(number.get<int>());
                highest = std::max(highest, number.get<int>());
                continue;
            }
        }
        if (!json_shape::matches(shape, (*tree)[i], &why)) {
            if (why.empty()) why = "not an entry";
        } else {
            try {
                e = (*tree)[i].get<Entry>();
            } catch (const nlohmann::json::exception& ex) {
                why = ex.what();
            }
        }
        // An entry without a number gets one from its place: the third, at i = 2, becomes
        // k_first_song + 2. That number can still clash with one given explicitly earlier, so the
        // duplicate test below covers it too.
        if (why.empty() && e.song == 0) e.song = k_first_song + static_cast<int>(std::min<std::size_t>(i, k_last_song));
        // An empty why means the entry has passed so far; each test runs only then, so the first
        // reason found is the one reported. The name is cut and escaped because it is unchecked
        // text going into a message.
        if (why.empty() && !is_plain_name(e.Nameid))
            why = fmt::format("\"{}\" is not a plain file name", engine::text::escaped(e.Nameid.substr(0, 200)));
        else if (why.empty() && (e.song < k_first_song || e.song > k_last_song))
            why = fmt::format("song number {} is outside {} to {}", e.song, k_first_song, k_last_song);
        else if (why.empty() && numbers.count(e.song) > 0)
            why = fmt::format("song number {} is listed twice", e.song);
        if (!why.empty()) {
            // The counter is zero only for the first bad entry, so only its reason is kept. Places
            // are counted from 1 in messages.
            if (left_out++ == 0) list.problem = fmt::format("entry {}: {}", i + 1, why);
            continue;
        }
        // Lists written before imports cleaned their titles may still hold controls.
        e.title = clean_label(e.title);
        e.artist = clean_label(e.artist);
        numbers.insert(e.song);
        highest = std::max(highest, e.song);
        list.entries.push_back(std::move(e));
    }
    // A number is never given twice, even one of an entry left out: the next comes after every place.
    const auto places = static_cast<int>(std::min<std::size_t>(tree->size(), k_last_song));
    // With four entries that are all unreadable, highest + 1 is still k_first_song, but the places
    // push the next number to k_first_song + 4.
    list.next_song = std::max(highest + 1, k_first_song + places);
    if (left_out > 0) {
        list.complete = false;
        // Wraps the first reason, giving for instance "2 of its 5 entries cannot be read; the
        // first, entry 3: ...". The new text is built before the assignment replaces the old.
        list.problem = fmt::format("{} of its {} entries cannot be read; the first, {}", left_out, tree->size(),
                                   list.problem);
    }
    return list;
}


// Separates a list that does not exist yet, which is normal and silent, from one that exists but
// cannot be read, which is logged and flagged.
List read_list_file(const std::filesystem::path& dir) {
    List list;
    const std::filesystem::path file = dir / k_list_file;
    std::string text, reason;
    int code = 0;
    if (!read_file(file, text, code, reason)) {
        if (code == ENOENT || code == ENOTDIR) return list;  // no list yet (or no songs folder to hold one)
        // Both flags fall here because nothing was read. Text that was read but parsed badly
        // clears only complete, in parse_list.
        list.readable = list.complete = false;
        list.problem = code == EISDIR ? "it is a folder, not a file" : reason;
        engine::log::error(fmt::format("My songs: {} cannot be read ({}); no imported songs are shown", file.string(),
                                       list.problem));
        return list;
    }
    list = parse_list(text);
    if (!list.complete)
        engine::log::error(fmt::format("My songs: {} cannot be read whole ({}); {} of its songs are shown",
                                       file.string(), list.problem, list.entries.size()));
    return list;
}

// Hands on the songs alone; the flags, the removed numbers and the next number are dropped, so
// code that rewrites the list needs read_list_file instead.
std::vector<Entry> read_list(const std::filesystem::path& dir) { return read_list_file(dir).entries; }

// The inverse of parse_list: songs first, then one marker object for each removed number. The
// ordered JSON type keeps keys in the order they were added, where the plain one sorts them.
std::string list_text(const std::vector<Entry>& list, const std::vector<int>& removed) {
    nlohmann::ordered_json j = list;
    for (int song : removed) j.push_back({{"song", song}, {"removed", true}});
    return engine::json::dump(j) + "\n";
}

// Replaces the list in two steps, a complete temporary file and then a rename. The temporary file
// lies in the same folder because a rename works only within one file system; a reader finds the
// old list or the new one, never half of either.
bool write_list(const std::filesystem::path& dir, const std::vector<Entry>& list, std::string& error,
                const std::vector<int>& removed) {
    const std::filesystem::path file = dir / k_list_file;
    // Our own temporary file: another writer's never meets ours.
    const std::filesystem::path temp = dir / fmt::format("{}.{}.tmp", k_list_file, ::getpid());
    // On failure the old list has not been touched; only the partial temporary file needs to go.
    if (!write_file(temp, list_text(list, removed), error)) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is built before the next remove, which reuses ec and would erase the reason.
        error = fmt::format("cannot replace {}: {}", file.string(),
                            std::filesystem::is_directory(file) ? "it is a folder, not a file" : ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Copies the list to the first free name and leaves the original in place: when ".corrupt-1"
// exists, the copy becomes ".corrupt-2". Returns the new path, or an empty one with the reason in
// error.
std::filesystem::path keep_aside(const std::filesystem::path& dir, std::string& error) {
    const std::filesystem::path file = dir / k_list_file;
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path target = file;
        target += fmt::format(".corrupt-{}", n);
        std::error_code ec;
        // A name whose existence cannot be determined is passed over like a taken one.
        if (std::filesystem::exists(target, ec) || ec) continue;
        if (std::filesystem::copy_file(file, target, ec)) return target;
        error = ec.message();
        return {};
    }
    error = "no free name";
    return {};
}

// Takes an exclusive lock on a file beside the songs folder, not in it, so the songs folder itself
// need not exist. With wait false, a lock held elsewhere fails at once instead of blocking.
ListLock::ListLock(const std::filesystem::path& dir, bool wait) {
    // A bare relative name such as "songs" has no parent part, so the current folder stands in.
    const std::filesystem::path data = dir.has_parent_path() ? dir.parent_path() : std::filesystem::path(".");
    const std::filesystem::path path = data / k_lock_file;
    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        m_error = fmt::format("cannot open {}: {}", path.string(), errno_text());
        return;
    }
    int r = 0;
    // The empty body is intended: the call is repeated only when a signal interrupted it, and any
    // other outcome ends the loop.
    while ((r = ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    if (r != 0) {
        m_error = errno == EWOULDBLOCK ? "another import is running" : errno_text();
        ::close(m_fd);
        // Marks the descriptor as gone, so the destructor does not close it a second time.
        m_fd = -1;
    }
}

ListLock::~ListLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}

// Call this only while holding the ListLock, as load does: the files of an import still running
// carry the same names and would be deleted under it.
void remove_leftovers(const std::filesystem::path& dir) {
    std::error_code ec;
    int removed = 0;
    // The error_code forms do not throw for file system errors; a folder that is missing or cannot
    // be opened sets ec, and the loop never starts.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool staged = name.starts_with(".") && name.ends_with(".importing");
        // Matches the temporary name write_list builds, which is the list file's name, a process
        // number and ".tmp". The list itself does not match, as it lacks the added dot and ending.
        const bool list_temp = name.starts_with(std::string(k_list_file) + ".") && name.ends_with(".tmp");
        std::error_code ignored;
        if ((staged || list_temp) && std::filesystem::remove(it->path(), ignored)) ++removed;
    }
    if (removed > 0)
        engine::log::info(fmt::format("My songs: removed {} files left in {} by an import that did not finish",
                                      removed, dir.string()));
}

// Uses the same genre as the record made in fill, so song and record agree. The hash is not
// carried over; progress is matched through the entry.
baseSong song_of(const Entry& entry) {
    baseSong song;
    song.nameSong = entry.title;
    song.nameBand = entry.artist;
    song.id = entry.song;
    song.Nameid = entry.Nameid;
    song.typerSong = k_genre;
    return song;
}

// Searches by number because removed songs leave gaps, so a number gives no position. The pointer
// leads into the vector and may dangle once add_new has appended songs.
const baseSong* Book::find_song(int number) const {
    auto it = std::find_if(songs.begin(), songs.end(), [&](const baseSong& s) { return s.id == number; });
    return it != songs.end() ? &*it : nullptr;
}

DataSongBase* Book::find_record(int number) {
    auto it = std::find_if(records.begin(), records.end(), [&](const DataSongBase& r) { return r.id == number; });
    return it != records.end() ? &*it : nullptr;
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
    // The backup is made before the key is deleted, so the text is always held under at least one
    // key.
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
    // Entries, songs and records are parallel lists sharing one index. With 3 songs and 5 entries
    // only indexes 3 and 4 are built, and the records already there keep their progress.
    for (std::size_t i = book.songs.size(); i < book.entries.size(); ++i) {
        const Entry& e = book.entries[i];
        book.songs.push_back(song_of(e));
        DataSongBase record;
        record.id = book.songs.back().id;
        record.nameSong = e.title;
        record.unlock = true;
        record.typersong = k_genre;
        Progress p;
        if (auto it = progress.find(e.hash); it != progress.end()) {
            std::string error;
            // The types are checked before reading, as a direct read would quietly turn true into
            // 1 star. On a mismatch p keeps its initial values.
            if (json_shape::matches(shape, *it, &error)) {
                p = it->get<Progress>();
                // Mends p in place, so this must come before its values are copied into the
                // record.
                mends.mend_song(engine::json::key_text(e.title), p.star, p.score);
            } else {
                if (first_error.empty()) {
                    first_title = engine::json::key_text(e.title);
                    first_error = error;
                }
                // Gathered by hash, so one backup holds the unreadable progress of the whole book
                // instead of one key per song.
                unreadable[e.hash] = *it;
            }
        }
        record.star = p.star;
        record.score = p.score;
        record.like = p.like;
        book.records.push_back(record);
    }
    // The store is null when add_new calls; it passes empty progress, so nothing unreadable can
    // turn up there.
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
    std::error_code ec;
    if (std::filesystem::is_directory(folder(), ec)) {
        // Does not wait for the lock: if an import is running, its files are left alone and
        // loading goes on. The lock lasts only for this statement and is released before the list
        // is read.
        if (ListLock lock(folder(), false); lock.held()) remove_leftovers(folder());
    }
    return load(store, read_list(folder()));
}

Book load(engine::Prefs& store, std::vector<Entry> entries) {
    Book book;
    book.entries = std::move(entries);
    const nlohmann::json progress = stored_progress(store);
    fill(book, progress, &store);
    return book;
}

// Picks up songs imported since the book was loaded, comparing by number. Nothing is taken out: a
// song gone from the list file stays in the book until the next load.
void add_new(Book& book) {
    for (Entry& e : read_list(folder())) {
        const bool known = std::any_of(book.entries.begin(), book.entries.end(),
                                       [&](const Entry& b) { return b.song == e.song; });
        if (!known) book.entries.push_back(std::move(e));
    }
    fill(book, nlohmann::json::object(), nullptr);
}

void save(const Book& book, engine::Prefs& store) {
    // With no imported songs and nothing stored, no empty progress object is written.
    if (book.entries.empty() && !store.has_key(k_progress_key)) return;
    // Starts from what is stored and overwrites only the songs in the book, so the progress of
    // songs no longer listed survives under their hashes.
    nlohmann::json progress = stored_progress(store);
    for (std::size_t i = 0; i < book.entries.size() && i < book.records.size(); ++i) {
        const DataSongBase& r = book.records[i];
        nlohmann::json p = Progress{r.star, r.score, r.like};
        progress[book.entries[i].hash] = std::move(p);
    }
    // Hands the text to the store only; database::save_record calls store.save() afterwards to
    // bring it to disk.
    store.set_string(k_progress_key, engine::json::dump(progress));
}

}  // namespace my_songs
