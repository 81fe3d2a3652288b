// The preferences store: one JSON object of strings on disk, replaced by write-sync-rename.
#include "engine/io/prefs.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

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

// Renames `path` to `path.corrupt-<n>` with the first n not in use. Returns the new name, or empty on failure.
std::filesystem::path move_aside(const std::filesystem::path& path) {
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path target = path;
        target += fmt::format(".corrupt-{}", n);
        std::error_code ec;
        if (std::filesystem::exists(target, ec) || ec) continue;
        std::filesystem::rename(path, target, ec);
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

void Prefs::load() {
    std::error_code ec;
    if (!std::filesystem::exists(m_path, ec)) return;

    std::string text;
    std::string problem;
    if (!std::filesystem::is_regular_file(m_path, ec)) {
        problem = "is not a file";
    } else {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream buffer;
        if (in) buffer << in.rdbuf();
        if (!in || in.bad()) problem = "cannot be read";
        text = buffer.str();
    }
    std::optional<nlohmann::json> tree;
    if (problem.empty()) {
        std::string parse_error;
        tree = json::parse(text, &parse_error);
        if (!tree) problem = "is not JSON (" + parse_error + ")";
        else if (!tree->is_object()) problem = "is not a JSON object";
    }
    if (!problem.empty()) {
        const auto kept = move_aside(m_path);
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
    for (auto& [key, value] : tree->items()) {
        if (value.is_string()) {
            m_values.emplace(key, value.get<std::string>());
        } else {
            log::warning(fmt::format("prefs: value of \"{}\" in {} is not a string; ignored", key, m_path.string()));
        }
    }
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
    m_dirty = true;
}

bool Prefs::has_key(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.count(key) != 0;
}

void Prefs::delete_key(const std::string& key) {
    std::lock_guard lock(m_mutex);
    if (m_values.erase(key) != 0) m_dirty = true;
}

void Prefs::delete_all() {
    std::lock_guard lock(m_mutex);
    if (!m_values.empty()) m_dirty = true;
    m_values.clear();
}

bool Prefs::has_unsaved_changes() const {
    std::lock_guard lock(m_mutex);
    return m_dirty;
}

bool Prefs::save() {
    std::lock_guard lock(m_mutex);
    if (!m_dirty || m_path.empty()) return true;
    if (m_saving_blocked) {
        log::error(fmt::format("prefs: not saving over the unreadable {}", m_path.string()));
        return false;
    }
    nlohmann::json tree(m_values);
    std::string error;
    if (!write_file(json::dump(tree), error)) {
        log::error(fmt::format("prefs: could not save {}: {}", m_path.string(), error));
        return false;
    }
    m_dirty = false;
    return true;
}

bool Prefs::write_file(const std::string& text, std::string& error) const {
    const auto folder = m_path.parent_path();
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
    std::filesystem::path temp = m_path;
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
    if (ok && ::rename(temp.c_str(), m_path.c_str()) != 0) {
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
