// The asset loader: a few worker threads read files and web addresses (libcurl); poll() hands results over.
#include "engine/io/asset_loader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>

#include <curl/curl.h>
#include <dlfcn.h>
#include <fmt/format.h>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/platform/paths.h"

namespace engine {
namespace {

// Loads text, bytes, pictures and audio clips on worker threads, from paths, file addresses and
// the web. load() queues a request; a worker classifies its address, fetches and decodes it
// without holding the lock, and puts it on the finished list, which poll() takes over and delivers
// on its caller's thread. A request's error text decides the outcome: empty means success. The
// mutex guards the queue, the finished list and the running count, while the pending count can
// also be read without it.
enum class Scheme { Path, File, Web, Unsupported };

struct Address {
    Scheme scheme = Scheme::Path;
    std::string target;  // a path for Path and File, the address itself for Web
};

// Only `text` is lowered, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Gives -1 for anything that is not a hex digit, which percent_decode() uses as its test.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns "%20" into 2 * 16 + 0 = 32, a space. An incomplete or malformed escape such as "%2" or
// "%zz" is kept as it stands, so decoding cannot fail.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

Address classify(const std::string& url) {
    if (starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://")) return {Scheme::Web, url};
    if (starts_with_nocase(url, "file://")) {
        std::string_view rest = std::string_view(url).substr(7);
        // Removes the 9 letters of the host but not the slash: "localhost/a.txt" becomes "/a.txt",
        // still an absolute path.
        if (starts_with_nocase(rest, "localhost/")) rest.remove_prefix(9);
        std::string path = percent_decode(rest);
        // Tested after decoding, because "%00" becomes a NUL only there.
        if (path.find('\0') != std::string::npos) return {Scheme::Unsupported, url};
        return {Scheme::File, std::move(path)};
    }
    // Any other "scheme://" (jar:, ftp:, content:) is nothing we can read; a path may contain ':' but a
    // scheme is letters, digits, '+', '-' and '.' before "://".
    const auto colon = url.find("://");
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0])) &&
        std::all_of(url.begin(), url.begin() + static_cast<long>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        })) {
        return {Scheme::Unsupported, url};
    }
    // The file system would read a NUL as the end of the path and open a different file.
    if (url.find('\0') != std::string::npos) return {Scheme::Unsupported, url};
    // Plain paths are not percent-decoded, so a file whose name really contains "%20" is found
    // under that name.
    return {Scheme::Path, url};
}

// The last path segment of an address, without query or fragment for web addresses.
std::string file_name_of(const Address& address) {
    std::string_view path = address.target;
    if (address.scheme == Scheme::Web) {
        const auto scheme_end = path.find("://");
        path.remove_prefix(scheme_end == std::string_view::npos ? 0 : scheme_end + 3);
        path = path.substr(0, path.find_first_of("?#"));
        const auto slash = path.find('/');
        // An address with only a host has no file name; without this the host itself would be
        // taken for one.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash);
        // Decoded after the split, so an encoded slash does not count as a separator here. With no
        // slash at all, npos + 1 wraps to 0 and the whole, empty, text is taken.
        return percent_decode(path.substr(path.find_last_of('/') + 1));
    }
    return std::filesystem::path(std::string(path)).filename().string();
}

// Includes the dot: "Song.MP3" gives ".mp3", and a name without an extension gives an empty
// string.
std::string lower_extension(const std::string& file_name) {
    std::string ext = std::filesystem::path(file_name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

bool read_file(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
    std::error_code ec;
    // Checked before opening because a stream can open a directory on Linux and fail only when
    // read; this way the error says what is wrong.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = std::filesystem::exists(path, ec) ? "not a file: " + path : "file not found: " + path;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Where a web load writes what it receives.
struct Sink {
    // Bytes go to `file` when it is set and to `bytes` otherwise, so one of the two must be set
    // before the transfer starts.
    std::vector<std::uint8_t>* bytes = nullptr;
    std::FILE* file = nullptr;
    std::size_t count = 0;
    std::size_t limit = SIZE_MAX;
    bool write_failed = false;
    bool too_large = false;
};

std::size_t write_to_sink(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    // Compares with the room left instead of adding, which could overflow. `count` never passes
    // `limit`, so the subtraction cannot wrap: with a limit of 100 and 90 stored, a block of 20 is
    // refused whole.
    if (n > sink->limit - sink->count) {
        sink->too_large = true;
        return 0;  // makes libcurl stop with a write error
    }
    if (sink->file != nullptr) {
        if (std::fwrite(data, 1, n, sink->file) != n) {
            sink->write_failed = true;
            return 0;  // makes libcurl stop with a write error
        }
    } else {
        sink->bytes->insert(sink->bytes->end(), data, data + n);
    }
    sink->count += n;
    return n;
}

int stop_check(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A result other than 0 makes libcurl abort the transfer.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Loopback never goes through a proxy, whatever the environment says about other hosts.
std::string no_proxy_list() {
    std::string list = "localhost,127.0.0.1,::1";
    // The option set from this list replaces libcurl's own reading of these variables, so their
    // value has to be merged in. The first one that is set and not empty wins.
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            list = std::string(value) + "," + list;
            break;
        }
    }
    return list;
}

// libcurl, loaded on the first web address: runs that read only files map neither it nor its TLS and
// network libraries (a third of the game's shared libraries). Its global set-up is thread-safe since 7.84.
struct CurlApi {
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    // Variadic, so arguments are not converted to the type an option expects: a long option needs
    // 1L, not 1.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
};

// Tries once per process and remembers the outcome: after a failure every later call gives nullptr
// without trying again. Other threads calling meanwhile wait in call_once. The library is not
// closed, so the pointers stay valid.
const CurlApi* curl_api() {
    static std::once_flag once;
    static CurlApi api;
    static bool ready = false;
    std::call_once(once, [] {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            log::error(fmt::format("web loads are off: {}", dlerror()));
            return;
        }
        auto take = [lib](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
            return slot != nullptr;
        };
        // The chain stops at the first missing symbol, so global_init is called only when all of
        // them were found.
        ready = take(api.global_init, "curl_global_init") && take(api.easy_init, "curl_easy_init") &&
                take(api.easy_setopt, "curl_easy_setopt") && take(api.easy_perform, "curl_easy_perform") &&
                take(api.easy_getinfo, "curl_easy_getinfo") && take(api.easy_cleanup, "curl_easy_cleanup") &&
                take(api.easy_strerror, "curl_easy_strerror") && api.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!ready) log::error("web loads are off: libcurl.so.4 lacks what the loader needs");
    });
    return ready ? &api : nullptr;
}

// Blocks the worker until the transfer ends. On false, `error` is set and the sink may already
// hold part of a body, which the caller must throw away.
bool fetch_web(const std::string& url, const AssetLoader::Options& options, const std::atomic<bool>& stopping,
               Sink& sink, std::string& error) {
    const CurlApi* api = curl_api();
    CURL* curl = api ? api->easy_init() : nullptr;
    if (curl == nullptr) {
        error = "cannot start a web load: " + url;
        return false;
    }
    // Zeroed so that an empty text can be told from a message below; it must outlive the handle,
    // which writes into it.
    char curl_error[CURL_ERROR_SIZE] = {};
    const std::string no_proxy = no_proxy_list();
    api->easy_setopt(curl, CURLOPT_URL, url.c_str());
    api->easy_setopt(curl, CURLOPT_ERRORBUFFER, curl_error);
    api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required with threads: timeouts must not use signals
    api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api->easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // A redirect must never lead a web address to a local file.
    api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
    api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeout_ms);
    api->easy_setopt(curl, CURLOPT_NOPROXY, no_proxy.c_str());
    api->easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    api->easy_setopt(curl, CURLOPT_USERAGENT, "Tumbleroo");
    api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_to_sink);
    api->easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    sink.limit = options.max_web_bytes;
    // Refused at once when the server announces a larger body; the sink counts the rest.
    api->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::size_t>(options.max_web_bytes, INT64_MAX)));
    // libcurl calls the progress function only when this is 0. Without it a closing loader would
    // have to wait for the transfer to finish or time out.
    api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stop_check);
    api->easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping);

    const CURLcode rc = api->easy_perform(curl);
    long status = 0;
    // Must come before the cleanup, which frees the handle. The status stays 0 when no response
    // arrived.
    api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    api->easy_cleanup(curl);

    // Our own reasons are tested before `rc`: a stop, an oversized body and a failed write all
    // reach libcurl as an aborted transfer, whose general message would hide the cause.
    if (stopping.load()) {
        error = "loading stopped: " + url;
        return false;
    }
    if (sink.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
        error = fmt::format("the download of {} is larger than the limit of {} bytes", url, options.max_web_bytes);
        return false;
    }
    if (sink.write_failed) {
        error = "cannot store the download of " + url;
        return false;
    }
    if (rc != CURLE_OK) {
        error = fmt::format("cannot load {}: {}", url, curl_error[0] != '\0' ? curl_error : api->easy_strerror(rc));
        return false;
    }
    // To libcurl an error page is a successful transfer, so the status needs its own test;
    // otherwise the page would pass for the asset.
    if (status >= 400) {
        error = fmt::format("HTTP {} from {}", status, url);
        return false;
    }
    return true;
}

// A private temporary file for a web MP3; the clip deletes it when it is done with it.
std::string make_temp_file(const std::string& extension, int& fd) {
    std::error_code ec;
    auto folder = std::filesystem::temp_directory_path(ec);
    if (ec) folder = "/tmp";
    std::string pattern = (folder / "tumbleroo-download-XXXXXX").string() + extension;
    // Replaces the X's in place and creates the file in the same step, so two loads cannot get the
    // same name. The suffix length, 4 for ".mp3", tells it where the X's end.
    fd = ::mkstemps(pattern.data(), static_cast<int>(extension.size()));
    return fd < 0 ? std::string{} : pattern;
}


}  // namespace

AssetLoader::AssetLoader() : AssetLoader(Options{}) {}

AssetLoader::AssetLoader(Options options) : m_options(options), m_deterministic(options.deterministic) {
    // At least one worker, or a deterministic poll() would wait forever for a queue that nobody
    // empties. The threads start in the body, when all members they use are constructed.
    const int workers = std::max(1, m_options.worker_count);
    for (int i = 0; i < workers; ++i) m_workers.emplace_back([this] { worker_main(); });
}

AssetLoader::~AssetLoader() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex: otherwise a worker that has just tested the flag but does not wait
        // yet would miss the notification, and the join would hang.
        m_stopping.store(true);
    }
    m_work_ready.notify_all();
    for (auto& worker : m_workers) worker.join();
    // The workers are joined, so both lists can be read without the lock. Finished requests keep
    // their result and those not started get an error; all are marked done, so nobody waits on
    // them in vain.
    for (auto& request : m_finished) request->m_done.store(true, std::memory_order_release);
    for (auto& request : m_queue) {
        request->m_error = "loading stopped: " + request->m_url;
        request->m_done.store(true, std::memory_order_release);
    }
}

std::shared_ptr<LoadRequest> AssetLoader::load(std::string url, AssetKind kind) {
    std::shared_ptr<LoadRequest> request;
    {
        std::lock_guard lock(m_mutex);
        // Numbered and queued under one lock, so sequence numbers follow the queue's order even
        // when several threads load.
        request = std::make_shared<LoadRequest>(std::move(url), kind, m_next_sequence++);
        m_queue.push_back(request);
        // Counted before the lock is released, so no worker can finish a request that poll() does
        // not know of.
        ++m_pending;
    }
    m_work_ready.notify_one();
    return request;
}

void AssetLoader::worker_main() {
    while (true) {
        std::shared_ptr<LoadRequest> request;
        {
            std::unique_lock lock(m_mutex);
            m_work_ready.wait(lock, [this] { return m_stopping.load() || !m_queue.empty(); });
            // Tested before taking work: on shutdown the rest of the queue is left for the
            // destructor to fail.
            if (m_stopping.load()) return;
            request = std::move(m_queue.front());
            m_queue.pop_front();
            // Raised under the same lock as the pop; in between, wait_idle() would see an empty
            // queue and nothing running while this request is still to be done.
            ++m_running;
        }
        // An exception that left the thread function would end the process, so it becomes this
        // request's error.
        try {
            perform(*request);
        } catch (const std::exception& e) {
            request->m_error = fmt::format("cannot load {}: {}", request->m_url, e.what());
        }
        // After a failure the fetched count keeps what perform() set: a picture of 500 bytes that
        // does not decode reports 500 fetched but a byte count of 0.
        if (request->m_error.empty()) request->m_fetched_bytes = request->m_byte_count;
        if (!request->m_error.empty()) {
            // Drops partial results, such as half a body in `m_bytes`, so a failed request carries
            // only its error.
            request->m_text.clear();
            request->m_bytes.clear();
            request->m_byte_count = 0;
            request->m_clip.reset();
            request->m_picture = Picture{};
        }
        {
            std::lock_guard lock(m_mutex);
            --m_running;
            // Done under the same lock as the decrement, so whoever wakes from wait_idle() finds
            // every result on the finished list.
            m_finished.push_back(std::move(request));
            if (m_running == 0 && m_queue.empty()) m_idle.notify_all();
        }
    }
}

// Runs on a worker without the mutex, as the request is in no list meanwhile. Each failure leaves
// through `m_error`; returning with it empty means success.
void AssetLoader::perform(LoadRequest& request) {
    const Address address = classify(request.m_url);
    std::string& error = request.m_error;
    if (address.scheme == Scheme::Unsupported) {
        error = "unsupported address: " + request.m_url;
        return;
    }
    // Fills `out` from either source and writes the reason straight into the request's error, so
    // callers just return on false. The size limit applies to web loads only.
    auto fetch = [&](std::vector<std::uint8_t>& out) {
        if (address.scheme == Scheme::Web) {
            Sink sink;
            sink.bytes = &out;
            return fetch_web(address.target, m_options, m_stopping, sink, error);
        }
        return read_file(address.target, out, error);
    };

    switch (request.m_kind) {
        case AssetKind::Text: {
            std::vector<std::uint8_t> data;
            if (!fetch(data)) return;
            request.m_text.assign(data.begin(), data.end());
            request.m_byte_count = data.size();
            return;
        }
        case AssetKind::Bytes: {
            if (!fetch(request.m_bytes)) return;
            request.m_byte_count = request.m_bytes.size();
            return;
        }
        case AssetKind::Picture: {
            std::vector<std::uint8_t> data;
            if (!fetch(data)) return;
            request.m_byte_count = data.size();
            request.m_fetched_bytes = data.size();
            std::string reason;
            if (!decode_picture(data, request.m_picture, &reason)) error = reason + ": " + request.m_url;
            return;
        }
        // Audio goes on below the switch, where the file extension picks the decoder.
        case AssetKind::AudioClip: break;
    }

    const std::string file_name = file_name_of(address);
    // Taken from the address and not from the content, so an unsupported type is refused before
    // anything is downloaded.
    const std::string extension = lower_extension(file_name);
    const std::string clip_name = std::filesystem::path(file_name).stem().string();
    if (extension == ".wav") {
        std::vector<std::uint8_t> data;
        if (!fetch(data)) return;
        request.m_byte_count = data.size();
        request.m_fetched_bytes = data.size();
        std::string reason;
        request.m_clip = AudioClip::from_wav_bytes(clip_name, data, &reason);
        if (!request.m_clip) error = reason + ": " + request.m_url;
        return;
    }
    if (extension != ".mp3") {
        error = "unsupported audio type (not .mp3 or .wav): " + request.m_url;
        return;
    }
    // A local MP3 is opened where it lies instead of being read into memory here; its size comes
    // from the file system.
    if (address.scheme != Scheme::Web) {
        std::error_code ec;
        auto size = std::filesystem::is_regular_file(address.target, ec)
                        ? static_cast<std::size_t>(std::filesystem::file_size(address.target, ec))
                        : std::size_t{0};
        request.m_fetched_bytes = ec ? 0 : size;
        request.m_clip = AudioClip::open_mp3(address.target, &error);
        if (request.m_clip) request.m_byte_count = request.m_fetched_bytes;
        return;
    }
    int fd = -1;
    const std::string temp = make_temp_file(".mp3", fd);
    if (temp.empty()) {
        error = "cannot make a temporary file for " + request.m_url;
        return;
    }
    Sink sink;
    sink.file = ::fdopen(fd, "wb");
    // fdopen() takes over the descriptor only on success, so this branch must close it itself as
    // well as delete the file.
    if (sink.file == nullptr) {
        ::close(fd);
        std::remove(temp.c_str());
        error = "cannot make a temporary file for " + request.m_url;
        return;
    }
    const bool fetched = fetch_web(address.target, m_options, m_stopping, sink, error);
    // Closes the file whether or not the fetch worked. Its result matters: buffered bytes are
    // written only now, so a full disk may show up here first.
    const bool closed = std::fclose(sink.file) == 0;
    if (!fetched || !closed) {
        // When the fetch failed, `error` already holds the better reason.
        if (fetched) error = "cannot store the download of " + request.m_url;
        std::remove(temp.c_str());
        return;
    }
    request.m_byte_count = sink.count;
    request.m_fetched_bytes = sink.count;
    // The decoder's reason names the temporary file; the address is what the caller knows.
    request.m_clip = AudioClip::open_downloaded_mp3(temp, clip_name);
    if (!request.m_clip) error = "no MP3 audio in " + request.m_url;
}

void AssetLoader::poll() {
    // Most frames have no load in flight: then there is nothing to wait for or deliver, and no lock to take.
    if (m_pending.load(std::memory_order_acquire) == 0) return;
    // Waits for every queued and running load, so a result arrives at the same poll however fast
    // the workers are.
    if (m_deterministic.load()) wait_idle();
    std::vector<std::shared_ptr<LoadRequest>> delivered;
    {
        std::lock_guard lock(m_mutex);
        // Only the swap happens under the lock. Delivery comes after it, so code run from there
        // can call load(), which takes the same mutex.
        delivered.swap(m_finished);
        m_pending -= delivered.size();
    }
    deliver(std::move(delivered));
}

void AssetLoader::wait_idle() {
    std::unique_lock lock(m_mutex);
    // Both halves are needed: an empty queue alone may mean that a worker still has the last
    // request in hand.
    m_idle.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

void AssetLoader::set_deterministic(bool deterministic) { m_deterministic.store(deterministic); }

// Counts requests that are queued, running or finished but not yet taken by poll().
std::size_t AssetLoader::pending_count() const {
    std::lock_guard lock(m_mutex);
    return m_pending;
}

}  // namespace engine
