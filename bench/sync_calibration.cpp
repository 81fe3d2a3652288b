// The sync calibration against simulated output latencies: headless runs of the autoplayer tapping along the
// sync screen's clicks as it hears them, from 0 to 150 ms late; the error of the offset found. Prints one
// "name: value" line per figure.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/headless_run.h"
#include "engine/io/log.h"

int main() {
    engine::log::set_echo(false);
    const auto dir = std::filesystem::temp_directory_path() / ("tumbleroo-bench-calibration-" + std::to_string(::getpid()));
    double worst = 0.0, sum = 0.0;
    int runs = 0, failed = 0;
    for (int latency = 0; latency <= 150; latency += 10) {
        std::filesystem::remove_all(dir);
        AppOptions options;
        options.headless = options.autoplay = options.calibrate = true;
        options.java = JavaChoice::Simulated;
        options.data_dir = dir.string();
        options.simulate_latency_ms = static_cast<float>(latency);
        const HeadlessRun run = run_autoplay_headless(options);
        if (!run.calibrated_audio_offset_ms) {
            ++failed;
            continue;
        }
        const double error = std::abs(*run.calibrated_audio_offset_ms - latency);
        worst = std::max(worst, error);
        sum += error;
        ++runs;
    }
    std::filesystem::remove_all(dir);
    std::printf("calibration_error_max_ms: %.3f\n", worst);
    std::printf("calibration_error_mean_ms: %.3f\n", runs ? sum / runs : 0.0);
    std::printf("calibration_failed_runs: %d\n", failed);
    return 0;
}
