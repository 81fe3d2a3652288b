// The asset loader: files and web addresses read in the background as text, bytes, audio clips or pictures,
// finished on the main loop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/service_slot.h"
#include "engine/io/picture.h"

namespace engine {

class AudioClip;

enum class AssetKind { Text, Bytes, AudioClip, Picture };

// One load. The loader fills it on a worker thread; the main loop sees the result once poll() has marked it
// done. Every accessor other than is_done() and url() is meant for after is_done(); before that it reads empty.
class LoadRequest {
public:
    // The address exactly as it was asked for.
    const std::string& url() const { return m_url; }
    AssetKind kind() const { return m_kind; }

    // Set by AssetLoader::poll() on the main loop, never on a worker, so a routine waiting for it resumes in
    // step with the frames.
    bool is_done() const { return m_done.load(std::memory_order_acquire); }
    bool ok() const { return is_done() && m_error.empty(); }
    // Empty on success; one line otherwise ("file not found: <path>", "HTTP 404 from <url>", ...).
    const std::string& error() const { return m_error; }

    // The data as received, UTF-8 as-is (Text requests).
    const std::string& text() const { return m_text; }
    // The data as received (Bytes requests).
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    // Number of bytes read or downloaded, whatever the kind; 0 for a failed load.
    std::size_t byte_count() const { return m_byte_count; }
    // Bytes that arrived, also when they could not be decoded: 0 only when nothing was there to read.
    std::size_t fetched_bytes() const { return m_fetched_bytes; }
    // The clip (AudioClip requests); nullptr when the load failed.
    std::shared_ptr<AudioClip> audio_clip() const { return m_clip; }
    // The decoded picture (Picture requests); empty (0 × 0) when the load failed.
    const Picture& picture() const { return m_picture; }

    // Runs `callback` on the main loop when the request is done, from the poll() that finishes it, or at once
    // when it is already done. One callback per request; a later call replaces an earlier one.
    void on_done(std::function<void(const LoadRequest&)> callback);

    LoadRequest(std::string url, AssetKind kind, std::uint64_t sequence);

private:
    friend class AssetLoader;
    friend struct PageLoads;

    std::string m_url;
    AssetKind m_kind;
    std::uint64_t m_sequence;
    std::atomic<bool> m_done{false};
    std::string m_error;
    std::string m_text;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_byte_count = 0;
    std::size_t m_fetched_bytes = 0;
    std::shared_ptr<AudioClip> m_clip;
    Picture m_picture;
    std::function<void(const LoadRequest&)> m_on_done;
};

// Addresses it reads:
//   a plain path                      "/…/songs/Nameid.txt" (relative paths from the working folder)
//   a file address                    "file:///…/songs/Nameid.mp3" (percent escapes decoded)
//   a web address                     "http://…", "https://…" (redirects followed, with a time limit)
// Audio is told by the file name: ".mp3" becomes a streamed clip (a web MP3 is downloaded to a temporary
// file first, deleted with the clip), ".wav" a clip in memory.
class AssetLoader {
public:
    struct Options {
        int worker_count = 2;
        // poll() first waits for every load in flight, so a load always finishes at the first poll after it
        // started (the headless backend and tests).
        bool deterministic = false;
        long connect_timeout_ms = 10000;
        long timeout_ms = 30000;  // a whole web load, redirects included
        // A web load that would bring more than this many bytes stops with an error, so that a wrong or
        // hostile address cannot fill the memory or the disk.
        std::size_t max_web_bytes = std::size_t{64} << 20;
    };

    AssetLoader();
    explicit AssetLoader(Options options);
    // Stops the workers (web loads in progress are cut off) and marks every request done without running
    // callbacks: finished ones with their result, the rest with the error "loading stopped: <url>".
    ~AssetLoader();
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    // Starts a load; never blocks and never fails here (failures arrive as the request's error).
    std::shared_ptr<LoadRequest> load(std::string url, AssetKind kind);
    std::shared_ptr<LoadRequest> load_text(std::string url) { return load(std::move(url), AssetKind::Text); }
    std::shared_ptr<LoadRequest> load_bytes(std::string url) { return load(std::move(url), AssetKind::Bytes); }
    std::shared_ptr<LoadRequest> load_audio_clip(std::string url) { return load(std::move(url), AssetKind::AudioClip); }
    std::shared_ptr<LoadRequest> load_picture(std::string url) { return load(std::move(url), AssetKind::Picture); }

    // Called by the frame loop once per frame, on the main loop: marks finished loads done, in the order they
    // were started, and runs their on_done callbacks.
    void poll();

    // Blocks until no load is queued or running (finished ones still wait for poll()).
    void wait_idle();

    void set_deterministic(bool deterministic);
    bool deterministic() const { return m_deterministic.load(); }

    // Loads started and not yet delivered by poll().
    std::size_t pending_count() const;

private:
    friend struct PageLoads;  // the page's loads, answered by the browser's fetch
    void worker_main();
    void perform(LoadRequest& request);
    // Marks finished loads done in the order they started, then runs their callbacks (main loop).
    void deliver(std::vector<std::shared_ptr<LoadRequest>> finished);

    Options m_options;
    std::atomic<bool> m_deterministic;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_work_ready;
    std::condition_variable m_idle;
    std::deque<std::shared_ptr<LoadRequest>> m_queue;
    std::vector<std::shared_ptr<LoadRequest>> m_finished;
    std::size_t m_running = 0;
    // Loads asked for and not yet delivered; changed under m_mutex, read without it by poll().
    std::atomic<std::size_t> m_pending{0};
    std::uint64_t m_next_sequence = 1;
    std::vector<std::thread> m_workers;
};

// The read-only folder of songs (beat maps and MP3s): engine::assets_root() + "/songs" unless the app set
// another. No trailing '/': callers append "/" and the file name.
std::string streaming_assets_path();
void set_streaming_assets_path(std::string path);  // empty returns to the default

// The loader the game uses. The app sets it at start-up; until then a default loader (created on first use,
// polled by whoever polls asset_loader()) stands in.
ServiceSlot<AssetLoader>& asset_loader_slot();
inline AssetLoader& asset_loader() { return asset_loader_slot().get(); }
// Does not take ownership; clear it with nullptr before the loader goes.
inline void set_asset_loader(AssetLoader* loader) { asset_loader_slot().set(loader); }

}  // namespace engine
