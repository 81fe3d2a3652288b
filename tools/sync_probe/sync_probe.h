// Seen against heard, measured from outside the game: when each sample of SDL's disk audio driver was written
// (the file's growth polled against the steady clock), where the song starts in that recording, and when the
// ball's landing was seen in the presented frames (its height fitted across the frames around the landing).
// Used by the window benchmark and the window's sync test.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sync_probe {

double steady_now();

// The disk driver's file, watched: when it grew, and to what size.
class FileWatch {
public:
    explicit FileWatch(std::string path);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    void stop();
    struct Growth {
        double time;
        long long bytes;
    };
    const std::vector<Growth>& growths() const { return m_growths; }
    // When file frame `frame` (float stereo) was heard: the write that holds it, plus its place in that write.
    std::optional<double> heard_at(double frame, int rate) const;
    // The file frame written at `time` (the last growth before it).
    long long frame_at(double time) const;

private:
    void run();
    std::string m_path;
    std::atomic<bool> m_quit{false};
    std::vector<Growth> m_growths;
    std::thread m_thread;
};

// The recording (float stereo, as the output hands it to SDL), mono.
std::vector<float> read_recording(const std::string& path);
// The song decoded (libmpg123, gapless), mono; `rate` gets its sample rate.
std::vector<float> decoded_mono(const std::string& path, int& rate);
// The recording frame where song frame 0 lies: the best match of half a second of the song from `song_from`
// (a loud stretch), searched `search` frames either side of `guess`.
std::optional<long long> song_offset(const std::vector<float>& recording, const std::vector<float>& song,
                                     long long guess, long long song_from, long long search);

// One presented frame: when it reached the screen, and the ball's height in it.
struct BallFrame {
    double presented;
    double height;
};
// When the landing between frames[first_up - 1] (the last one still coming down) and frames[first_up] (the
// first going up again) was seen: the ball's height squared follows a parabola in time on either side of a
// landing (its circular ease), so three frames a side fit each and their roots meet at the landing. Empty
// when the frames around it are missing.
std::optional<double> landing_seen(const std::vector<BallFrame>& frames, std::size_t first_up);

}  // namespace sync_probe
