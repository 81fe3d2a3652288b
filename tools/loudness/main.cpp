// The loudness tool: measures songs (MP3 or WAV) against EBU R 128, or masters a rendered WAV.
//   loudness FILE...                       one line per file: integrated loudness, true peak, loudness range
//   loudness --master IN.wav OUT.wav [TARGET_LUFS [CEILING_DBTP]]   gain + limiter, 16-bit WAV out
#include <cstdio>
#include <cstdlib>
#include <string>

#include "loudness.h"

namespace {

int measure_files(int argc, char** argv) {
    int failures = 0;
    std::printf("%-28s %9s %9s %7s %8s\n", "file", "LUFS", "dBTP", "LRA", "seconds");
    for (int i = 1; i < argc; ++i) {
        std::string error;
        const auto pcm = loudness::read_audio(argv[i], &error);
        const auto m = pcm ? loudness::measure(*pcm, &error) : std::nullopt;
        if (!m) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            ++failures;
            continue;
        }
        std::printf("%-28s %9.2f %9.2f %7.1f %8.2f\n", argv[i], m->integrated_lufs, m->true_peak_dbtp, m->range_lu,
                    pcm->seconds());
    }
    return failures == 0 ? 0 : 1;
}

int master_file(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: loudness --master IN.wav OUT.wav [TARGET_LUFS [CEILING_DBTP]]\n");
        return 2;
    }
    loudness::MasterSettings settings;
    if (argc > 4) settings.target_lufs = std::atof(argv[4]);
    if (argc > 5) settings.ceiling_dbtp = std::atof(argv[5]);
    std::string error;
    auto pcm = loudness::read_wav(argv[2], &error);
    const auto report = pcm ? loudness::master(*pcm, settings, &error) : std::nullopt;
    if (!report || !loudness::write_wav16(argv[3], *pcm, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    // One line make_songs reads: key=value pairs.
    std::printf("gain=%.2f max_cut=%.2f limited=%.4f lufs=%.2f dbtp=%.2f lra=%.1f\n", report->gain_db,
                report->max_reduction_db, report->limited_share, report->result.integrated_lufs,
                report->result.true_peak_dbtp, report->result.range_lu);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: loudness FILE... | loudness --master IN.wav OUT.wav [TARGET [CEILING]]\n");
        return 2;
    }
    if (std::string(argv[1]) == "--master") return master_file(argc, argv);
    return measure_files(argc, argv);
}
