// The preferences store: one JSON object of strings on disk, replaced by write-sync-rename.
#include "engine/io/prefs.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/io/json.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::string errno_text() { return std::strerror(errno); }

bool write_all(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced is no reason to report the save as failed.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

enum class Aside { Move, Copy };

// Renames (or copies) `path` to `path.corrupt-<n>` with the first n not in use. Returns the new name, or empty
// on failure.
std::filesystem::path keep_aside(const std::filesystem::path& path, Aside how) {
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path target = path;
        target += fmt::format(".corrupt-{}", n);
        std::error_code ec;
        if (std::filesystem::exists(target, ec) || ec) continue;
        if (how == Aside::Move) std::filesystem::rename(path, target, ec);
        else std::filesystem::copy_file(path, target, ec);
        return ec ? std::filesystem::path{} : target;
    }
    return {};
}

}  // namespace

Prefs::Prefs() = default;

Prefs::Prefs(std::filesystem::path data_dir, std::string file_name) : m_path(std::move(data_dir) / file_name) {
    load();
}

Prefs::~Prefs() {
    if (has_unsaved_changes()) save();
}

// Reads the whole file; false with the reason (the system's own words) when it cannot.
static bool read_whole_file(const std::filesystem::path& path, std::string& text, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = errno_text();
        return false;
    }
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = errno_text();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

void Prefs::load() {
    std::error_code ec;
    const bool exists = std::filesystem::exists(m_path, ec);
    if (ec) {
        // A data folder we may not look into: it may well hold the player's progress, so it is left alone.
        m_saving_blocked = true;
        log::error(fmt::format("prefs: cannot look for {} ({}); it is left alone and nothing will be saved this run",
                               m_path.string(), ec.message()));
        return;
    }
    if (!exists) return;

    std::string text;
    std::string problem;
    if (!std::filesystem::is_regular_file(m_path, ec)) {
        problem = "is not a file";
    } else if (std::string reason; !read_whole_file(m_path, text, reason)) {
        // Unreadable is not corrupt (permissions, a failing disk): the file stays where it is, untouched.
        m_saving_blocked = true;
        log::error(fmt::format("prefs: {} cannot be read ({}); it is left alone and nothing will be saved this run",
                               m_path.string(), reason));
        return;
    }
    Contents contents;
    if (problem.empty()) problem = parse_text(text, contents);
    if (!problem.empty()) {
        const auto kept = keep_aside(m_path, Aside::Move);
        if (kept.empty()) {
            m_saving_blocked = true;
            log::error(fmt::format("prefs: {} {}; it could not be moved aside, so nothing will be saved this run",
                                   m_path.string(), problem));
        } else {
            log::error(fmt::format("prefs: {} {}; kept as {} and starting with empty prefs", m_path.string(),
                                   problem, kept.string()));
        }
        return;
    }
    if (!contents.refused.empty()) {
        // The other values are the player's progress and are read; the file as it was stays beside them.
        std::string list;
        for (const auto& r : contents.refused) list += (list.empty() ? "" : ", ") + r;
        const auto kept = keep_aside(m_path, Aside::Copy);
        if (kept.empty()) {
            m_saving_blocked = true;
            log::error(fmt::format("prefs: {}: {} left out; the file could not be copied aside, so nothing will "
                                   "be saved this run",
                                   m_path.string(), list));
        } else {
            log::error(fmt::format("prefs: {}: {} left out; the file is kept as {}", m_path.string(), list,
                                   kept.string()));
            m_dirty = true;  // the next save writes the file without them
        }
    }
    for (const auto& key : contents.not_strings)
        log::warning(fmt::format("prefs: value of \"{}\" in {} is not a string; kept as its JSON text", key,
                                 m_path.string()));
    m_values = std::move(contents.values);
    m_not_strings = std::move(contents.not_strings);
}

std::string Prefs::parse_text(std::string_view text, Contents& out) {
    std::string parse_error;
    std::vector<json::Refused> refused;
    auto tree = json::parse_members(text, refused, &parse_error);
    if (!tree) return "is not JSON (" + parse_error + ")";
    if (!tree->is_object()) return "is not a JSON object";
    for (const auto& r : refused) out.refused.push_back(json::key_text(r.key) + " " + r.why);
    for (auto& [key, value] : tree->items()) {
        if (value.is_string()) {
            out.values.emplace(key, value.get<std::string>());
        } else {
            // Kept as its JSON text so that nothing of it is lost; its owner decides what it is worth.
            out.values.emplace(key, json::dump(value));
            out.not_strings.insert(key);
        }
    }
    return {};
}

bool Prefs::was_not_a_string(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    return m_not_strings.count(key) != 0;
}

std::string Prefs::get_string(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

void Prefs::set_string(const std::string& key, std::string value) {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    if (it != m_values.end() && it->second == value) return;
    m_values.insert_or_assign(key, std::move(value));
    m_not_strings.erase(key);
    m_dirty = true;
}

std::string Prefs::set_backup(const std::string& key, const std::string& text) {
    std::string target = key;
    for (int n = 2; has_key(target) && get_string(target) != text; ++n) target = key + "_" + std::to_string(n);
    set_string(target, text);
    return target;
}

bool Prefs::has_key(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.count(key) != 0;
}

void Prefs::delete_key(const std::string& key) {
    std::lock_guard lock(m_mutex);
    m_not_strings.erase(key);
    if (m_values.erase(key) != 0) m_dirty = true;
}

void Prefs::delete_all() {
    std::lock_guard lock(m_mutex);
    if (!m_values.empty()) m_dirty = true;
    m_values.clear();
    m_not_strings.clear();
}

bool Prefs::has_unsaved_changes() const {
    std::lock_guard lock(m_mutex);
    return m_dirty;
}

bool Prefs::save() {
    std::lock_guard lock(m_mutex);
    if (!m_dirty || m_path.empty()) return true;
    std::string error;
    if (m_saving_blocked) {
        error = fmt::format("prefs: not saving over the unreadable {}", m_path.string());
    } else if (nlohmann::json tree(m_values); !write_file(json::dump(tree), error)) {
        error = fmt::format("prefs: could not save {}: {}", m_path.string(), error);
    }
    if (!error.empty()) {
        // Once per distinct failure: a quit saves more than once, and the same line again tells nobody more.
        if (error != m_last_error) log::error(error);
        m_last_error = error;
        return false;
    }
    m_last_error.clear();
    m_dirty = false;
    return true;
}

bool Prefs::write_file(const std::string& text, std::string& error) const {
    return write_atomically(m_path, text, error);
}

bool Prefs::write_atomically(const std::filesystem::path& path, const std::string& text, std::string& error) {
    const auto folder = path.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = "cannot create the folder: " + ec.message();
            return false;
        }
    }
    // One fixed temporary name: a store is the only writer of its file, and a leftover from a crash is
    // simply overwritten by the next save.
    std::filesystem::path temp = path;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temp.string() + ": " + errno_text();
        return false;
    }
    bool ok = write_all(fd, text);
    if (!ok) error = "cannot write " + temp.string() + ": " + errno_text();
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = "cannot sync " + temp.string() + ": " + errno_text();
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = "cannot close " + temp.string() + ": " + errno_text();
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "cannot replace the file: " + errno_text();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    sync_folder(folder.empty() ? std::filesystem::path(".") : folder);
    return true;
}

namespace {
Prefs& memory_prefs() {
    static Prefs fallback;
    static std::once_flag warned;
    std::call_once(warned, [] { log::warning("prefs: no store set; values are kept in memory only"); });
    return fallback;
}
}  // namespace

ServiceSlot<Prefs>& prefs_slot() {
    static ServiceSlot<Prefs> slot(memory_prefs);
    return slot;
}

}  // namespace engine
