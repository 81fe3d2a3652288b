// The asset loader of the page: files of the page's own folder (the catalogue, pictures and sounds that came
// with it) are read on the main loop; everything else, the songs' audio and beat maps above all, is fetched
// by the browser, and audio decoded by it. Results are handed over by poll() in the order loads started.
#include "engine/io/asset_loader.h"

#include <emscripten/emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/platform/paths.h"
#include "engine/web/page_js.h"
#include "engine/web/web_audio_output.h"

namespace engine {

// Loads waiting for the browser, by number.
struct PageLoads {
    // The request is shared with the caller, but the loader is a bare pointer: it stays valid
    // because ~AssetLoader takes its own flights out of the map.
    struct Flight {
        AssetLoader* loader;
        std::shared_ptr<LoadRequest> request;
    };
    // One map serves every loader, so an id must be unique across them all; that is why next_id is
    // static too.
    static std::map<int, Flight>& flights() {
        static std::map<int, Flight> f;
        return f;
    }
    static int next_id;

    // Ends a flight exactly once: the entry leaves the map before fill runs, so a second answer
    // with the same id finds nothing. Success and failure both go to m_finished, where the
    // loader's next poll() picks them up.
    static void finish(int id, const std::function<void(LoadRequest&)>& fill) {
        auto it = flights().find(id);
        if (it == flights().end()) return;  // the loader went first
        Flight flight = std::move(it->second);
        flights().erase(it);
        fill(*flight.request);
        flight.loader->m_finished.push_back(std::move(flight.request));
    }
    // Shared by fetched files and by those perform() reads itself. A picture or sound that cannot
    // be decoded leaves its reason and url in m_error, and the request still finishes like the
    // others.
    static void bytes_arrived(LoadRequest& r, const std::uint8_t* data, std::size_t size) {
        r.m_fetched_bytes = size;
        switch (r.m_kind) {
            case AssetKind::Text: r.m_text.assign(data, data + size); r.m_byte_count = size; break;
            case AssetKind::Bytes: r.m_bytes.assign(data, data + size); r.m_byte_count = size; break;
            case AssetKind::Picture: {
                r.m_byte_count = size;
                std::string reason;
                if (!decode_picture({data, size}, r.m_picture, &reason)) r.m_error = reason + ": " + r.m_url;
                break;
            }
            case AssetKind::AudioClip: {
                std::string reason;
                r.m_clip = AudioClip::from_wav_bytes(std::filesystem::path(r.m_url).stem().string(), {data, size},
                                                     &reason);
                if (r.m_clip) r.m_byte_count = size;
                else r.m_error = reason + ": " + r.m_url;
                break;
            }
        }
    }
    static void audio_arrived(LoadRequest& r, int buffer, int rate, int channels, std::int64_t frames,
                              std::size_t size) {
        // The samples stay with the browser; the clip holds just their rate, channels and length,
        // and register_buffer() ties it to the number of the buffer they are in.
        r.m_clip = AudioClip::held_by_platform(std::filesystem::path(r.m_url).stem().string(), rate, channels, frames);
        WebAudioOutput::register_buffer(r.m_clip, buffer);
        r.m_fetched_bytes = r.m_byte_count = size;
    }
    static void failed(LoadRequest& r, const char* reason) { r.m_error = reason; }
};
int PageLoads::next_id = 1;

}  // namespace engine

extern "C" {
// The three functions below are called from the page's script, so they need C names, and
// EMSCRIPTEN_KEEPALIVE keeps the linker from dropping them as unused.
EMSCRIPTEN_KEEPALIVE void tr_fetch_done(int id, const std::uint8_t* data, int size) {
    engine::PageLoads::finish(id, [&](engine::LoadRequest& r) {
        engine::PageLoads::bytes_arrived(r, data, static_cast<std::size_t>(size));
    });
}
// The frame count comes as a double, the script's own number type, which holds whole numbers
// exactly up to 2^53.
EMSCRIPTEN_KEEPALIVE void tr_fetch_audio_done(int id, int buffer, int rate, int channels, double frames, int size) {
    engine::PageLoads::finish(id, [&](engine::LoadRequest& r) {
        engine::PageLoads::audio_arrived(r, buffer, rate, channels, static_cast<std::int64_t>(frames),
                                         static_cast<std::size_t>(size));
    });
}
EMSCRIPTEN_KEEPALIVE void tr_fetch_failed(int id, const char* reason) {
    engine::PageLoads::finish(id, [&](engine::LoadRequest& r) { engine::PageLoads::failed(r, reason); });
}
}

namespace engine {
namespace {

bool is_web(const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); }

std::string lower_extension(const std::string& url) {
    std::string ext = std::filesystem::path(url).extension().string();
    // Taking unsigned char matters: tolower() is undefined for negative values, which a plain char
    // can have in non-ASCII names.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// A path of the page's folder as the address the browser fetches it from (relative to the page).
std::string page_address(const std::string& path) {
    const std::string root = assets_root();
    // The slash in the test keeps out a sibling folder whose name merely starts like the root.
    // With a root of "/data", "/data/a.png" becomes "assets/a.png".
    if (path.starts_with(root + "/")) return "assets" + path.substr(root.size());
    return path;
}

}  // namespace

AssetLoader::AssetLoader() : AssetLoader(Options{}) {}
AssetLoader::AssetLoader(Options options) : m_options(options), m_deterministic(options.deterministic) {}

AssetLoader::~AssetLoader() {
    // Dropping the flights means a late answer finds no id and cannot touch the dead loader. Each
    // request is given an error and marked done, so code that still holds it does not wait for
    // ever.
    for (auto it = PageLoads::flights().begin(); it != PageLoads::flights().end();) {
        if (it->second.loader == this) {
            it->second.request->m_error = "loading stopped: " + it->second.request->m_url;
            it->second.request->m_done.store(true);
            it = PageLoads::flights().erase(it);
        } else {
            ++it;
        }
    }
    // These had finished but were not yet handed over; they are marked done with the result they
    // already have.
    for (auto& r : m_finished) r->m_done.store(true);
}

std::shared_ptr<LoadRequest> AssetLoader::load(std::string url, AssetKind kind) {
    auto request = std::make_shared<LoadRequest>(url, kind, m_next_sequence++);
    // Counted before the first return, as every way out of here leads to m_finished and poll()
    // subtracts what it takes from there.
    ++m_pending;
    std::string path = url.starts_with("file://") ? url.substr(7) : url;
    const bool audio = kind == AssetKind::AudioClip;
    if (audio && lower_extension(url) != ".mp3" && lower_extension(url) != ".wav") {
        request->m_error = "unsupported audio type (not .mp3 or .wav): " + url;
        m_finished.push_back(request);
        return request;
    }
    std::error_code ec;
    // With ec given, a failed lookup does not throw: it reads as "no such file", and the load goes
    // to the browser instead.
    const bool here = !is_web(url) && std::filesystem::is_regular_file(path, ec);
    // An .mp3 goes to the browser even when the file is here, as it does the decoding; a .wav that
    // is here is decoded by perform().
    if (here && !(audio && lower_extension(url) == ".mp3")) {
        perform(*request);
        m_finished.push_back(request);
        return request;
    }
    const int id = PageLoads::next_id++;
    // Entered before tr_fetch() is called, so that the answer finds its flight however soon it
    // comes.
    PageLoads::flights()[id] = {this, request};
    tr_fetch(id, (is_web(url) ? url : page_address(path)).c_str(),
             audio && lower_extension(url) == ".mp3" ? 1 : 0);
    return request;
}

// A file of the page's own folder, read at once.
void AssetLoader::perform(LoadRequest& request) {
    const std::string path = request.m_url.starts_with("file://") ? request.m_url.substr(7) : request.m_url;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened sets the fail bit without the end-of-file bit, and that is what
    // this catches. An empty file passes and goes on with size 0.
    if (!in && !in.eof()) {
        request.m_error = "cannot read " + path;
        return;
    }
    PageLoads::bytes_arrived(request, data.data(), data.size());
}

// No thread has work here: load() reads files itself, and the browser's answers arrive through the
// tr_ functions.
void AssetLoader::worker_main() {}

void AssetLoader::poll() {
    std::vector<std::shared_ptr<LoadRequest>> delivered;
    // Swapped out first, so a load that finishes during deliver() lands in the emptied m_finished
    // and waits for the next poll().
    delivered.swap(m_finished);
    m_pending -= delivered.size();
    deliver(std::move(delivered));
}

// The browser answers between frames: nothing here can wait for it.
void AssetLoader::wait_idle() {}

void AssetLoader::set_deterministic(bool deterministic) { m_deterministic = deterministic; }

// Includes loads that have finished but that poll() has not yet taken.
std::size_t AssetLoader::pending_count() const { return m_pending; }

}  // namespace engine
