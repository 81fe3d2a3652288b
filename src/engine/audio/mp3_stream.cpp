// MP3 decoding with libmpg123: float output, gapless, quiet (we log our own one-line errors).
#include "engine/audio/mp3_stream.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include <fmt/format.h>
#include <mpg123.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// mpg123_init is a no-op since 1.27 but required before; it must not race with the first handle.
void init_library() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

constexpr std::size_t k_bytes_per_sample = sizeof(float);
// libmpg123 reads a frame header and its body with a read() each: the file goes through a stdio buffer of
// this size instead.
constexpr std::size_t k_read_buffer_bytes = 64 * 1024;

mpg123_ssize_t read_file(void* file, void* out, std::size_t bytes) {
    auto* f = static_cast<std::FILE*>(file);
    const std::size_t got = std::fread(out, 1, bytes, f);
    return got == 0 && std::ferror(f) ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t seek_file(void* file, off_t offset, int whence) {
    auto* f = static_cast<std::FILE*>(file);
    return fseeko(f, offset, whence) == 0 ? ftello(f) : -1;
}

// The exact length of every file scanned in this process, by path, size and time of change: a song opened
// again (the menu's preview, then the play screen) is not scanned again.
struct ScannedFile {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed;
    std::int64_t length = 0;
};
std::mutex g_scanned_mutex;
std::map<std::string, ScannedFile, std::less<>> g_scanned;

}  // namespace

Mp3Stream::Mp3Stream(mpg123_handle_struct* handle, std::FILE* file, std::string path, int sample_rate, int channels)
    : m_handle(handle), m_file(file), m_path(std::move(path)), m_sample_rate(sample_rate), m_channels(channels) {}

Mp3Stream::~Mp3Stream() {
    if (m_handle != nullptr) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
    if (m_file != nullptr) std::fclose(m_file);
}

std::unique_ptr<Mp3Stream> Mp3Stream::open(const std::string& path, std::string* error) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return std::unique_ptr<Mp3Stream>{};
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail("file not found: " + path);

    init_library();
    int rc = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &rc);
    if (handle == nullptr) return fail(fmt::format("cannot start the MP3 decoder: {}", mpg123_plain_strerror(rc)));
    std::FILE* file = nullptr;
    auto close_with = [&](std::string text) {
        mpg123_delete(handle);
        if (file) std::fclose(file);
        return fail(std::move(text));
    };

    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Float output at whatever rate and channel count the file has; the mixer converts later.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (std::size_t i = 0; i < rate_count; ++i) {
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }

    file = std::fopen(path.c_str(), "rb");
    if (!file) return close_with(fmt::format("cannot open {}", path));
    // Our own buffer, made now: stdio would allocate one at the first read, on the decoder's thread mid-song.
    auto buffer = std::make_unique<char[]>(k_read_buffer_bytes);
    std::setvbuf(file, buffer.get(), _IOFBF, k_read_buffer_bytes);
    // The stream keeps the file (no cleanup callback): it closes it after the decoder.
    if (mpg123_replace_reader_handle(handle, read_file, seek_file, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle, file) != MPG123_OK) {
        return close_with(fmt::format("cannot open {}: {}", path, mpg123_strerror(handle)));
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0) {
        std::string text = fmt::format("no MP3 audio in {}: {}", path, mpg123_strerror(handle));
        mpg123_close(handle);
        return close_with(std::move(text));
    }
    auto stream = std::unique_ptr<Mp3Stream>(new Mp3Stream(handle, file, path, static_cast<int>(rate), channels));
    stream->m_buffer = std::move(buffer);
    return stream;
}

std::int64_t Mp3Stream::scan_length() {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(m_path, ec);
    const std::filesystem::file_time_type changed = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(m_path, ec);
    // Held through the scan: two loader threads opening the same song scan it once between them.
    std::lock_guard lock(g_scanned_mutex);
    if (!ec) {
        if (auto it = g_scanned.find(m_path); it != g_scanned.end() && it->second.size == size && it->second.changed == changed)
            return it->second.length;
    }
    if (mpg123_scan(m_handle) != MPG123_OK) return -1;
    const off_t length = mpg123_length(m_handle);
    if (length < 0) return -1;
    if (!ec) g_scanned[m_path] = ScannedFile{size, changed, static_cast<std::int64_t>(length)};
    return static_cast<std::int64_t>(length);
}

std::size_t Mp3Stream::read(float* out, std::size_t frame_count) {
    if (m_ended || frame_count == 0) return 0;
    const std::size_t frame_bytes = k_bytes_per_sample * static_cast<std::size_t>(m_channels);
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    const std::size_t wanted = frame_count * frame_bytes;
    std::size_t got = 0;
    int idle_rounds = 0;
    while (got < wanted) {
        std::size_t done = 0;
        const int rc = mpg123_read(m_handle, bytes + got, wanted - got, &done);
        got += done;
        if (rc == MPG123_DONE) {
            m_ended = true;
            break;
        }
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            if (rate == m_sample_rate && channels == m_channels) continue;
            log::error(fmt::format("MP3 changes its format mid-stream ({} Hz, {} channels); stopped there", rate,
                                   channels));
            m_ended = true;
            break;
        }
        if (rc != MPG123_OK) {
            log::error(fmt::format("MP3 decoding failed: {}", mpg123_strerror(m_handle)));
            m_ended = true;
            break;
        }
        // A decoder that keeps returning nothing would spin the audio thread; treat it as the end.
        idle_rounds = done == 0 ? idle_rounds + 1 : 0;
        if (idle_rounds > 64) {
            m_ended = true;
            break;
        }
    }
    const std::size_t frames = got / frame_bytes;
    m_position += static_cast<std::int64_t>(frames);
    return frames;
}

bool Mp3Stream::seek(std::int64_t frame) {
    if (frame < 0) frame = 0;
    const off_t reached = mpg123_seek(m_handle, static_cast<off_t>(frame), SEEK_SET);
    if (reached < 0) return false;
    m_position = static_cast<std::int64_t>(reached);
    m_ended = false;
    return true;
}

}  // namespace engine
