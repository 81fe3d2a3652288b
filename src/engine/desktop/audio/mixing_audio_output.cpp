// Voices and sound effects over the mixer and the decoder: the main loop commands, the decoder feeds, the
// callback mixes; they share only atomics and rings, plus one mutex between the main loop and the decoder.
#include "engine/desktop/audio/mixing_audio_output.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <semaphore>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/desktop/audio/device_pace.h"
#include "engine/desktop/audio/mixer.h"
#include "engine/desktop/audio/voice_channel.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Every player and every sound effect sounding at once; the game needs a handful.
constexpr std::size_t k_max_channels = 64;
// Enough for the first callbacks of a voice that just started while the others are topped up.
constexpr std::size_t k_first_lead_frames = 8192;

// At least two device buffers, so a lead never falls below what one callback takes.
std::size_t lead_frames_for(const MixingConfig& config) {
    const auto asked = static_cast<std::size_t>(std::max(0.0, config.lead_seconds) * config.device_rate);
    return std::max(asked, static_cast<std::size_t>(std::max(1, config.buffer_frames)) * 2);
}

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct MixingAudioOutput::Core {
    explicit Core(MixingConfig c)
        : config(std::move(c)),
          clock_config{config.device_rate, config.latency_seconds},
          lead_frames(lead_frames_for(config)),
          mixer(clock_config, lead_frames / 2),
          pace(config.device_rate) {}

    double now() const { return config.clock ? config.clock() : steady_seconds(); }

    void wake_decoder() {
        // Only the first wake after the decoder last looked releases, so the count stays small.
        if (!wake_pending.exchange(true, std::memory_order_acq_rel)) wake.release();
    }

    VoiceChannel& channel(int index) { return *owned[static_cast<std::size_t>(index)]; }

    // Main loop. -1 when every channel is taken.
    int acquire_channel() {
        for (std::size_t i = 0; i < k_max_channels; ++i) {
            if (!owned[i]) {
                owned[i] = std::make_unique<VoiceChannel>(lead_frames + StreamFeeder::k_chunk);
                channels[i].store(owned[i].get(), std::memory_order_release);
            }
            if (!owned[i]->in_use) {
                owned[i]->in_use = true;
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Main loop: the channel falls silent under an epoch nobody plays, and the decoder lets go of the clip.
    void release_channel(int index, std::uint32_t last_epoch) {
        VoiceChannel& c = channel(index);
        const std::uint32_t epoch = last_epoch + 1;
        {
            std::lock_guard lock(mutex);
            c.request = FeedRequest{};
            c.request.clip_serial = next_clip_serial++;
            c.request.epoch = epoch;
        }
        c.command.store(encode_command(epoch, false), std::memory_order_release);
        c.last_epoch = epoch;
        c.in_use = false;
        wake_decoder();
    }

    // Main loop: hands the decoder and the callback what `clock` now says.
    void send(int index, const PlaybackClock& clock, const std::shared_ptr<AudioClip>* new_clip, bool loop) {
        VoiceChannel& c = channel(index);
        {
            std::lock_guard lock(mutex);
            if (new_clip != nullptr) {
                c.request.clip = *new_clip;
                c.request.clip_serial = next_clip_serial++;
            }
            c.request.epoch = clock.epoch();
            c.request.start_seconds = clock.start();
            c.request.loop = loop;
        }
        c.command.store(encode_command(clock.epoch(), clock.running(), clock.resumes_pause()),
                        std::memory_order_release);
        wake_decoder();
    }

    MixingConfig config;
    ClockConfig clock_config;
    std::size_t lead_frames;
    Mixer mixer;      // audio thread
    DevicePace pace;  // audio thread

    std::array<std::unique_ptr<VoiceChannel>, k_max_channels> owned;  // created by the main loop, never freed early
    std::array<std::atomic<VoiceChannel*>, k_max_channels> channels{};
    std::mutex mutex;  // every channel's request
    std::counting_semaphore<> wake{0};
    std::atomic<bool> wake_pending{false};

    // Main loop only.
    double moment = 0.0;
    std::vector<Voice*> voices;
    struct OneShot {
        int channel = -1;
        PlaybackClock clock;
        bool held = false;  // by an app pause
    };
    std::vector<OneShot> one_shots;  // oldest first
    std::uint64_t next_clip_serial = 1;

    // Audio thread -> main loop.
    std::atomic<std::int64_t> min_lead{-1};
    std::atomic<std::int64_t> underruns{0};
    std::atomic<std::int64_t> frames_rendered{0};
    std::atomic<double> pace_ratio{1.0};
};

class MixingAudioOutput::Voice final : public AudioVoice {
public:
    Voice(std::shared_ptr<Core> core, int channel)
        : m_core(std::move(core)),
          m_channel(channel),
          m_clock(m_core->clock_config, channel >= 0 ? m_core->channel(channel).last_epoch + 1 : 1) {
        m_core->voices.push_back(this);
    }
    ~Voice() override {
        std::erase(m_core->voices, this);
        if (m_channel >= 0) m_core->release_channel(m_channel, m_clock.epoch());
    }
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    void set_clip(std::shared_ptr<AudioClip> clip) override {
        m_held = false;
        m_clip = std::move(clip);
        m_clock.reset();
        if (m_channel >= 0) m_core->send(m_channel, m_clock, &m_clip, m_loop);
    }
    void play() override {
        m_held = false;
        if (!m_clip) return;
        m_clock.play();
        send();
    }
    void pause() override {
        m_held = false;
        m_clock.pause_at(position());
        send();
    }
    void resume() override {
        m_held = false;
        if (!m_clip) return;
        m_clock.resume();
        send();
    }
    void stop() override {
        m_held = false;
        m_clock.stop();
        send();
    }
    void seek(double seconds) override {
        m_held = false;
        m_clock.seek(seconds);
        send();
    }
    // A voice held by an app pause still counts as playing: the game did not stop it.
    bool is_playing() const override { return m_clock.running() || m_held; }
    double position() const override {
        if (m_frame_epoch == m_clock.epoch() && m_clock.running()) return m_frame_position;
        return m_clock.position(timeline(), m_core->moment);
    }
    // Once per frame: the position the frame shows, `lead` seconds of sound after the moment, once the sound runs.
    // Within an epoch it never goes back when the lead shrinks (a loop's lap still starts over).
    void take_moment(double lead) {
        const VoiceTimeline seen = timeline();
        const bool running = m_clock.running();
        const double heard = m_clock.position(seen, m_core->moment);
        double p = heard;
        if (running && m_clock.heard_yet(seen, m_core->moment)) p += lead;
        if (running && m_frame_epoch == m_clock.epoch() && heard >= m_frame_heard) p = std::max(p, m_frame_position);
        m_frame_epoch = m_clock.epoch();
        m_frame_heard = heard;
        m_frame_position = p;
    }
    void set_volume(float volume) override {
        if (m_channel >= 0) m_core->channel(m_channel).volume.store(volume, std::memory_order_relaxed);
    }
    void set_loop(bool loop) override {
        if (loop == m_loop) return;
        m_loop = loop;
        send();
    }

    void set_latency(double seconds) { m_clock.set_latency(seconds); }

    // Once per frame: a clip heard to its end stops and rewinds, as in the headless backend.
    void check_played_out() {
        if (m_clock.running() && m_clock.played_out(timeline(), m_core->moment)) {
            m_clock.stop();
            send();
        }
    }

    // App pause: freeze at the last frame's moment, and later go on from exactly there.
    void hold() {
        if (!m_clock.running()) return;
        m_clock.pause_at(position());
        m_held = true;
        send();
    }
    void release() {
        if (!m_held) return;
        m_held = false;
        m_clock.resume();
        send();
    }
    bool heard_yet() const { return m_clock.heard_yet(timeline(), m_core->now()); }

private:
    VoiceTimeline timeline() const {
        return m_channel >= 0 ? m_core->channel(m_channel).timeline.load() : VoiceTimeline{};
    }
    void send() {
        if (m_channel >= 0) m_core->send(m_channel, m_clock, nullptr, m_loop);
    }

    std::shared_ptr<Core> m_core;  // shared, so a voice kept past its output stays harmless
    int m_channel;                 // -1: none was free, the voice is silent
    PlaybackClock m_clock;
    std::shared_ptr<AudioClip> m_clip;
    bool m_loop = false;
    bool m_held = false;  // paused by an app pause, not by the game
    std::uint32_t m_frame_epoch = 0;  // the epoch m_frame_position was taken in (0: none)
    double m_frame_position = 0.0;
    double m_frame_heard = 0.0;  // the position heard at that frame's moment, without the lead
};

MixingAudioOutput::MixingAudioOutput(MixingConfig config) : m_core(std::make_shared<Core>(std::move(config))) {
    m_core->moment = m_core->now();
    set_device_latency(m_core->config.latency_seconds, m_core->config.latency_source);
}

void MixingAudioOutput::latency_changed() {
    Core& core = *m_core;
    core.clock_config.latency_seconds = latency().total();
    for (Voice* voice : core.voices) voice->set_latency(core.clock_config.latency_seconds);
    for (auto& shot : core.one_shots) shot.clock.set_latency(core.clock_config.latency_seconds);
}

MixingAudioOutput::~MixingAudioOutput() {
    for (auto& shot : m_core->one_shots) m_core->release_channel(shot.channel, shot.clock.epoch());
    m_core->one_shots.clear();
}

std::unique_ptr<AudioVoice> MixingAudioOutput::create_voice() {
    int channel = m_core->acquire_channel();
    if (channel < 0 && !m_core->one_shots.empty()) {
        // A player matters more than a sound effect: take the oldest effect's channel.
        auto& oldest = m_core->one_shots.front();
        m_core->release_channel(oldest.channel, oldest.clock.epoch());
        m_core->one_shots.erase(m_core->one_shots.begin());
        channel = m_core->acquire_channel();
    }
    if (channel < 0) log::error("every audio channel is taken: this player stays silent");
    return std::make_unique<Voice>(m_core, channel);
}

void MixingAudioOutput::advance(double /*seconds*/) {
    Core& core = *m_core;
    core.moment = std::max(core.moment, core.now());
    for (Voice* voice : core.voices) {
        voice->check_played_out();
        voice->take_moment(std::max(0.0, m_frame_lead) * device_pace());
    }
    std::erase_if(core.one_shots, [&](Core::OneShot& shot) {
        if (!shot.clock.played_out(core.channel(shot.channel).timeline.load(), core.moment)) return false;
        core.release_channel(shot.channel, shot.clock.epoch());
        return true;
    });
}

void MixingAudioOutput::play_one_shot(std::shared_ptr<AudioClip> clip, float volume) {
    Core& core = *m_core;
    if (!clip || muted) return;
    int channel = core.acquire_channel();
    if (channel < 0 && !core.one_shots.empty()) {
        // Too many effects at once: the oldest gives way to the newest.
        auto& oldest = core.one_shots.front();
        core.release_channel(oldest.channel, oldest.clock.epoch());
        core.one_shots.erase(core.one_shots.begin());
        channel = core.acquire_channel();
    }
    if (channel < 0) return;
    PlaybackClock clock(core.clock_config, core.channel(channel).last_epoch + 1);
    clock.play();
    core.channel(channel).volume.store(volume, std::memory_order_relaxed);
    core.send(channel, clock, &clip, false);
    core.one_shots.push_back({channel, clock});
}

void MixingAudioOutput::set_app_paused(bool paused) {
    Core& core = *m_core;
    if (paused) {
        for (Voice* voice : core.voices) voice->hold();
    } else {
        for (Voice* voice : core.voices) voice->release();
    }
    for (auto& shot : core.one_shots) {
        if (paused && shot.clock.running()) {
            shot.clock.pause(core.channel(shot.channel).timeline.load(), core.moment);
            shot.held = true;
        } else if (!paused && shot.held) {
            shot.clock.resume();
            shot.held = false;
        } else {
            continue;
        }
        core.send(shot.channel, shot.clock, nullptr, false);
    }
    m_resuming = !paused;
}

bool MixingAudioOutput::resuming() const {
    if (!m_resuming) return false;
    for (Voice* voice : m_core->voices)
        if (!voice->heard_yet()) return true;
    m_resuming = false;
    return false;
}

void MixingAudioOutput::render(float* out, int frame_count) {
    Core& core = *m_core;
    std::array<VoiceChannel*, k_max_channels> list{};
    std::size_t count = 0;
    for (auto& c : core.channels) {
        if (VoiceChannel* p = c.load(std::memory_order_acquire)) list[count++] = p;
    }
    const double now = core.now();
    core.pace.callback(now, core.mixer.frames_mixed());
    core.pace_ratio.store(core.pace.ratio(), std::memory_order_relaxed);
    const Mixer::Result result = core.mixer.mix({list.data(), count}, out, frame_count, now);
    if (result.min_lead_frames >= 0) {
        std::int64_t seen = core.min_lead.load(std::memory_order_relaxed);
        while ((seen < 0 || result.min_lead_frames < seen) &&
               !core.min_lead.compare_exchange_weak(seen, result.min_lead_frames, std::memory_order_relaxed)) {
        }
    }
    if (result.underruns > 0) core.underruns.fetch_add(result.underruns, std::memory_order_relaxed);
    core.frames_rendered.store(core.mixer.frames_mixed(), std::memory_order_relaxed);
    if (result.wake_decoder) core.wake_decoder();
}

bool MixingAudioOutput::decode() {
    Core& core = *m_core;
    bool any = false;
    // First every voice gets a short lead, so one that just started is not kept waiting behind the others.
    for (const std::size_t target : {std::min(core.lead_frames, k_first_lead_frames), core.lead_frames}) {
        for (auto& c : core.channels) {
            VoiceChannel* channel = c.load(std::memory_order_acquire);
            if (channel == nullptr) continue;
            FeedRequest request;
            {
                std::lock_guard lock(core.mutex);
                request = channel->request;
            }
            any |= channel->feeder.fill(*channel, request, target, core.config.device_rate);
        }
    }
    return any;
}

void MixingAudioOutput::wait_for_work(double timeout_seconds) {
    Core& core = *m_core;
    (void)core.wake.try_acquire_for(std::chrono::duration<double>(timeout_seconds));
    core.wake_pending.store(false, std::memory_order_release);
}

void MixingAudioOutput::wake_decoder() { m_core->wake_decoder(); }

MixingAudioOutput::Stats MixingAudioOutput::stats() const {
    const Core& core = *m_core;
    Stats s;
    const std::int64_t lead = core.min_lead.load(std::memory_order_relaxed);
    s.min_lead_seconds = lead < 0 ? -1.0 : static_cast<double>(lead) / core.config.device_rate;
    s.underruns = core.underruns.load(std::memory_order_relaxed);
    s.frames_rendered = core.frames_rendered.load(std::memory_order_relaxed);
    return s;
}

void MixingAudioOutput::reset_stats() {
    m_core->min_lead.store(-1, std::memory_order_relaxed);
    m_core->underruns.store(0, std::memory_order_relaxed);
}

const MixingConfig& MixingAudioOutput::config() const { return m_core->config; }

double MixingAudioOutput::now() const { return m_core->now(); }

double MixingAudioOutput::device_pace() const { return m_core->pace_ratio.load(std::memory_order_relaxed); }

}  // namespace engine
