// Peak memory of `tumbleroo --import` (the process's maximum resident set, as /usr/bin/time -v reports it) on
// files made of shipped songs end to end: the longest song an import takes at 44.1 kHz stereo, the same in a
// file of the largest size taken (a picture in its tag), the same as a WAV (streamed into an MP3), a two-hour song small enough to be read (refused from
// its frame headers), and a two-hour one at 128 kbit/s (refused by its size).
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Songs of `folder` end to end, over and over, until `seconds` of audio at `bytes_per_second`.
fs::path long_song(const fs::path& target, const std::vector<fs::path>& parts, double seconds,
                   double bytes_per_second) {
    std::ofstream out(target, std::ios::binary);
    std::size_t written = 0;
    for (std::size_t i = 0; static_cast<double>(written) < seconds * bytes_per_second; ++i) {
        std::ifstream in(parts[i % parts.size()], std::ios::binary);
        out << in.rdbuf();
        written += static_cast<std::size_t>(fs::file_size(parts[i % parts.size()]));
    }
    return target;
}

// `source` behind an ID3v2.3 tag holding `padding` bytes of picture, as large files with cover art are.
fs::path with_picture(const fs::path& source, const fs::path& target, std::size_t padding) {
    const std::size_t frame = padding + 1;
    std::string tag = "APIC";
    tag += {char(frame >> 24), char(frame >> 16), char(frame >> 8), char(frame), 0, 0, 0};
    const std::size_t n = tag.size() + padding;
    const std::string header = std::string("ID3\x03\x00\x00", 6) + char((n >> 21) & 0x7F) + char((n >> 14) & 0x7F) +
                               char((n >> 7) & 0x7F) + char(n & 0x7F);
    std::ofstream out(target, std::ios::binary);
    out << header << tag;
    // In slices: this process stays small, since a child it starts begins with its resident size.
    const std::string slice(1 << 20, '\x55');
    for (std::size_t left = padding; left > 0; left -= std::min(left, slice.size()))
        out.write(slice.data(), static_cast<std::streamsize>(std::min(left, slice.size())));
    std::ifstream in(source, std::ios::binary);
    out << in.rdbuf();
    return target;
}

// The peak resident memory in MB of the program importing `file`, and its exit code. TUMBLEROO_PROGRAM names
// another build of the program to measure (an earlier one, to compare).
std::pair<double, int> import_peak(const fs::path& file, const fs::path& data) {
    const char* override_program = std::getenv("TUMBLEROO_PROGRAM");
    const std::string program =
        override_program ? override_program : std::string(TUMBLEROO_BINARY_DIR) + "/src/tumbleroo";
    std::vector<std::string> args{program, "--import", file.string(), "--data-dir", data.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) return {-1.0, -1};
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    return {static_cast<double>(usage.ru_maxrss) / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
// `source` as a 16-bit WAV (206 MB for 19.5 minutes of stereo), made by ffmpeg as scripts/setup installs it.
fs::path as_wav(const fs::path& source, const fs::path& target) {
    const std::string command = "ffmpeg -v error -y -i '" + source.string() + "' '" + target.string() + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "import_memory: cannot make %s\n", target.c_str());
    return target;
}

}  // namespace

int main() {
    const fs::path work = fs::temp_directory_path() / ("tumbleroo-import-memory-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path songs = fs::path(TUMBLEROO_ASSETS_DIR) / "songs";
    const std::vector<fs::path> shipped{songs / "neondiner.mp3", songs / "coraldrift.mp3", songs / "sundayhighway.mp3"};
    const std::vector<fs::path> small{fs::path(TUMBLEROO_SOURCE_DIR) / "tests/data/eval_songs/folk84.mp3"};
    struct Case {
        const char* key;
        fs::path file;
    };
    const Case cases[] = {
        {"import_peak_19min_44k_stereo_mb", long_song(work / "19min.mp3", shipped, 19.5 * 60, 16000)},
        {"import_peak_19min_64mb_file_mb",
         with_picture(work / "19min.mp3", work / "19min_picture.mp3", 63 * 1024 * 1024 - 19'300'000)},
        {"import_peak_19min_wav_mb", as_wav(work / "19min.mp3", work / "19min.wav")},
        {"import_peak_2h_40kbit_mb", long_song(work / "2h_small.mp3", small, 2 * 3600, 5000)},
        {"import_peak_2h_128kbit_mb", long_song(work / "2h.mp3", shipped, 2 * 3600, 16000)},
    };
    for (const Case& c : cases) {
        const auto [peak, code] = import_peak(c.file, work / "data");
        std::printf("%s %.1f MB  (exit %d, file %.1f MB)\n", c.key, peak, code,
                    static_cast<double>(fs::file_size(c.file)) / 1e6);
        fs::remove_all(work / "data");
    }
    fs::remove_all(work);
    return 0;
}
