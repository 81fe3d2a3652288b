// Shared by the import tests: a data folder of its own per test, the evaluation songs, tagged copies of them.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "data/my_songs.h"
#include "data/song_import.h"
#include "engine/io/log.h"

extern char** environ;

namespace import_test {

namespace fs = std::filesystem;

inline const fs::path k_eval = fs::path(TUMBLEROO_TEST_DATA) / "eval_songs";

struct ImportTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tumbleroo-import-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        engine::log::set_echo(false);
    }
    void TearDown() override {
        engine::log::set_echo(true);
        fs::remove_all(dir);
    }
    fs::path songs() const { return dir / my_songs::k_folder; }
    song_import::Result import(const fs::path& file) { return song_import::import_file({file, {}, {}}, songs()); }
    HeadlessRun play(int song) {
        AppOptions options;
        options.headless = options.autoplay = true;
        options.song = song;
        options.data_dir = dir.string();
        // The import is under test, not the services library: the simulated one keeps the run off the Java
        // VM, whose own locks ThreadSanitizer cannot see.
        options.java = JavaChoice::Simulated;
        return run_autoplay_headless(options);
    }
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        if (fs::exists(songs()))
            for (const auto& f : fs::directory_iterator(songs())) out.push_back(f.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// An ID3v2.3 tag with a title and an artist frame, in front of the MP3 `source`.
inline fs::path tagged_copy(const fs::path& source, const fs::path& target, const std::string& title,
                     const std::string& artist) {
    auto frame = [](const char* id, const std::string& text) {
        std::string f(id);
        const std::size_t size = text.size() + 1;  // the encoding byte, then Latin-1 text
        f += {char(size >> 24), char(size >> 16), char(size >> 8), char(size), 0, 0, 0};
        return f + text;
    };
    const std::string frames = frame("TIT2", title) + frame("TPE1", artist);
    const std::size_t n = frames.size();
    std::string tag = std::string("ID3\x03\x00\x00", 6) + char((n >> 21) & 0x7F) + char((n >> 14) & 0x7F) +
                      char((n >> 7) & 0x7F) + char(n & 0x7F) + frames;
    std::ifstream in(source, std::ios::binary);
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << tag << in.rdbuf();
    return target;
}

inline const std::string k_program = std::string(TUMBLEROO_BINARY_DIR) + "/src/tumbleroo";

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Starts the real program with `args`, its output and errors into files; returns its process id.
inline pid_t start(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv{const_cast<char*>(k_program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, k_program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline int exit_code(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace import_test
