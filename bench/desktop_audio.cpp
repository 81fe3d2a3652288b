// The desktop audio output on a real SDL device: how far the song position strays from the ideal clock
// (goal: under 1 ms), and the decoder's smallest lead in a voice's ring while the song plays (never empty).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/desktop/audio/mixing_audio_output.h"
#include "engine/desktop/audio/sdl_audio_output.h"

namespace {

// The dummy driver runs at real time (a little fast) without a sound card: 3 s of a song with the menu
// preview playing over it, the position read every half millisecond as the main loop would.
void BM_SongClockOnTheDummyDevice(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto out = engine::SdlAudioOutput::open();
    auto song = engine::AudioClip::open_mp3(std::string(TUMBLEROO_ASSETS_DIR) + "/songs/coraldrift.mp3");
    auto preview = engine::AudioClip::open_mp3(std::string(TUMBLEROO_ASSETS_DIR) + "/songs/lanternriver.mp3");
    if (!out || !song || !preview) {
        state.SkipWithError("no dummy audio device or no song");
        return;
    }
    for (auto _ : state) {
        auto voice = out->create_voice();
        auto second = out->create_voice();
        voice->set_clip(song);
        second->set_clip(preview);
        second->set_volume(0.5f);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the clip is set before the game starts it
        out->reset_stats();
        voice->play();
        second->play();

        std::vector<std::pair<double, double>> samples;  // (time, position) once the song is heard
        double previous = 0.0;
        bool monotonic = true;
        const double end = out->now() + 3.0;
        while (out->now() < end) {
            const double before = out->now();
            out->advance(0.0);
            const double p = voice->position();
            const double after = out->now();
            monotonic = monotonic && p >= previous;
            previous = p;
            // A reading whose thread was put aside between the two clock reads has no exact time: skipped.
            if (p > 0.05 && after - before < 50e-6) samples.emplace_back(before, p);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The ideal clock: the straight line through the readings (the device's own rate, a little off the
        // wall clock's); the jitter is the farthest any reading strays from it.
        double st = 0, sp = 0, stt = 0, stp = 0;
        for (const auto& [t, p] : samples) {
            st += t;
            sp += p;
            stt += t * t;
            stp += t * p;
        }
        const auto n = static_cast<double>(samples.size());
        const double slope = (n * stp - st * sp) / (n * stt - st * st);
        const double offset = (sp - slope * st) / n;
        double jitter = 0.0;
        for (const auto& [t, p] : samples) jitter = std::max(jitter, std::abs(p - (offset + slope * t)));
        // The largest jump between two readings beyond what the time between them explains.
        double largest_step = 0.0;
        for (std::size_t i = 1; i < samples.size(); ++i) {
            const double dp = samples[i].second - samples[i - 1].second;
            const double dt = samples[i].first - samples[i - 1].first;
            largest_step = std::max(largest_step, std::abs(dp - slope * dt));
        }

        const auto stats = out->stats();
        state.counters["jitter_ms"] = jitter * 1000.0;
        state.counters["largest_jump_ms"] = largest_step * 1000.0;
        state.counters["device_rate_vs_wall"] = slope;
        state.counters["monotonic"] = monotonic ? 1 : 0;
        state.counters["min_lead_ms"] = stats.min_lead_seconds * 1000.0;
        state.counters["underruns"] = static_cast<double>(stats.underruns);
    }
}
BENCHMARK(BM_SongClockOnTheDummyDevice)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The disk driver without delay takes buffers as fast as they are mixed: does the decoder thread keep up
// with a song (and a second one) consumed far faster than real time?
void BM_DecoderLeadOnTheDiskDeviceAtFullSpeed(benchmark::State& state) {
    const std::string file = "/tmp/tumbleroo_bench_disk_audio.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    auto out = engine::SdlAudioOutput::open();
    auto song = engine::AudioClip::open_mp3(std::string(TUMBLEROO_ASSETS_DIR) + "/songs/coraldrift.mp3");
    if (!out || !song) {
        state.SkipWithError("no disk audio device or no song");
        return;
    }
    for (auto _ : state) {
        auto voice = out->create_voice();
        voice->set_clip(song);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        out->reset_stats();
        const auto rendered_before = out->stats().frames_rendered;
        const auto start = std::chrono::steady_clock::now();
        voice->play();
        while (voice->is_playing()) {
            out->advance(0.0);
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto stats = out->stats();
        state.counters["song_seconds"] = song->length_seconds();
        state.counters["times_real_time"] =
            static_cast<double>(stats.frames_rendered - rendered_before) / 44100.0 / wall;
        state.counters["min_lead_ms"] = stats.min_lead_seconds * 1000.0;
        state.counters["underruns"] = static_cast<double>(stats.underruns);
    }
    out.reset();
    std::remove(file.c_str());
}
BENCHMARK(BM_DecoderLeadOnTheDiskDeviceAtFullSpeed)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The callback's own cost: one 1024-frame buffer mixing two songs' worth of frames already decoded.
void BM_MixOneBufferOfTwoVoices(benchmark::State& state) {
    double now = 0.0;
    engine::MixingConfig config;
    config.clock = [&now] { return now; };
    engine::MixingAudioOutput out(config);
    std::vector<float> samples(2 * 44100 * 30, 0.25f);
    auto clip = engine::AudioClip::from_samples("long", 44100, 2, std::move(samples));
    auto a = out.create_voice();
    auto b = out.create_voice();
    a->set_clip(clip);
    b->set_clip(clip);
    a->set_loop(true);
    b->set_loop(true);
    a->play();
    b->play();
    std::vector<float> buffer(2 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        out.decode();
        state.ResumeTiming();
        out.render(buffer.data(), 1024);
        now += 1024.0 / 44100.0;
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_MixOneBufferOfTwoVoices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
