// Audio clips: exact MP3 length, streamed decoding and seeking, broken files as load errors, clips in memory.
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/mp3_stream.h"
#include "../io/test_files.h"

namespace {

using test_files::ScratchDir;
using test_files::test_data;
using test_files::write_file;

// Opens clips from MP3 files, from samples in memory and from WAV bytes, and reads them back
// through streams to compare lengths, positions and sample values. A clip holds the description of
// the sound, and each stream opened from it has its own read position. The helpers below read a
// stream to its end, count the zero crossings of a tone and build small WAV files byte by byte.
// Lengths and positions count frames, one sample for each channel, while the vectors hold
// interleaved samples, so a stereo second at 44100 Hz is 88200 values.
std::vector<float> read_all(engine::AudioStream& stream) {
    std::vector<float> all;
    // Room for 1024 frames, not 1024 values: a stereo stream needs 2048 floats for a full read.
    std::vector<float> chunk(1024 * static_cast<std::size_t>(stream.channels()));
    while (!stream.at_end()) {
        const std::size_t frames = stream.read(chunk.data(), 1024);
        // Takes over just the frames that were read. With full reads, 44100 frames are 43 chunks
        // of 1024 and a last one of 68, and the rest of the buffer still holds old samples.
        all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<long>(frames) * stream.channels());
    }
    return all;
}

// Sign changes of the first channel: a 440 Hz tone crosses zero 880 times a second.
int zero_crossings(const std::vector<float>& interleaved, int channels) {
    int crossings = 0;
    // Starts at the second frame and steps by whole frames, comparing each with the one before.
    // Input of fewer than two frames gives 0, and a sample of exactly zero counts as positive.
    for (std::size_t i = static_cast<std::size_t>(channels); i < interleaved.size(); i += static_cast<std::size_t>(channels)) {
        if ((interleaved[i - static_cast<std::size_t>(channels)] < 0.0f) != (interleaved[i] < 0.0f)) ++crossings;
    }
    return crossings;
}

TEST(AudioClip, Mp3KnowsItsExactGaplessLength) {
    std::string error;
    auto clip = engine::AudioClip::open_mp3(test_data("tone_1s.mp3"), &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->name(), "tone_1s");
    EXPECT_EQ(clip->sample_rate(), 44100);
    EXPECT_EQ(clip->channels(), 2);
    // MP3 frames at this rate hold 1152 samples, and 44100 is no multiple of that: 39 frames would
    // be 44928. The exact number shows that the encoder's padding is not counted.
    EXPECT_EQ(clip->length_samples(), 44100);
    EXPECT_DOUBLE_EQ(clip->length_seconds(), 1.0);
    EXPECT_TRUE(clip->is_streamed());
}

TEST(AudioClip, AFileReplacedAtTheSamePathIsMeasuredAgain) {
    // The length of a file is kept once scanned: a new file under the same name must not inherit it.
    ScratchDir dir;
    const auto path = dir / "song.mp3";
    std::filesystem::copy_file(test_data("tone_1s.mp3"), path);
    auto first = engine::AudioClip::open_mp3(path.string());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->length_samples(), 44100);
    // A second open of the unchanged file, which must agree with the first whether the length is
    // scanned again or was kept.
    EXPECT_EQ(engine::AudioClip::open_mp3(path.string())->length_samples(), 44100);

    // copy_file reports an error when its target exists, so the old file has to go first.
    std::filesystem::remove(path);
    std::filesystem::copy_file(test_data("eval_songs/ballad70.mp3"), path);
    auto second = engine::AudioClip::open_mp3(path.string());
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->length_samples(), 10 * 44100);
    EXPECT_EQ(first->length_samples(), 44100);  // a clip keeps the length it was opened with
}

TEST(AudioClip, Mp3StreamDecodesTheWholeToneAndEnds) {
    auto clip = engine::AudioClip::open_mp3(test_data("tone_1s.mp3"));
    ASSERT_NE(clip, nullptr);
    auto stream = clip->open_stream();
    ASSERT_NE(stream, nullptr);
    const auto samples = read_all(*stream);
    EXPECT_TRUE(stream->at_end());
    EXPECT_EQ(stream->position(), 44100);
    ASSERT_EQ(samples.size(), 2u * 44100u);

    double energy = 0.0;
    for (float s : samples) energy += static_cast<double>(s) * s;
    // The root mean square rules out a stream of the right length that holds silence or near
    // silence.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(samples.size())), 0.3);
    EXPECT_NEAR(zero_crossings(samples, 2), 880, 10);

    float more[8];
    // Reading past the end is allowed and gives zero frames.
    EXPECT_EQ(stream->read(more, 4), 0u);
}

TEST(AudioClip, StreamsOfOneClipAreIndependentAndSeekToAFrame) {
    auto clip = engine::AudioClip::open_mp3(test_data("tone_1s.mp3"));
    ASSERT_NE(clip, nullptr);
    auto first = clip->open_stream();
    std::vector<float> whole = read_all(*first);

    auto second = clip->open_stream();
    ASSERT_TRUE(second->seek(22050));
    EXPECT_EQ(second->position(), 22050);
    std::vector<float> tail = read_all(*second);
    ASSERT_EQ(tail.size(), 2u * 22050u);
    // Frame 22050 begins at value 2 * 22050 of the interleaved vector. An MP3 frame depends on
    // data from earlier ones, so these first values after a seek are where a decoder started cold
    // would differ.
    for (std::size_t i = 0; i < 64; ++i) EXPECT_NEAR(tail[i], whole[2 * 22050 + i], 1e-4) << i;

    // Seeking back revives an ended stream.
    ASSERT_TRUE(first->seek(0));
    EXPECT_FALSE(first->at_end());
    std::vector<float> head(2 * 16);
    EXPECT_EQ(first->read(head.data(), 16), 16u);
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_NEAR(head[i], whole[i], 1e-4) << i;
}

TEST(AudioClip, DecoderThreadOwnsAStreamWhileTheMainThreadKeepsTheClip) {
    auto clip = engine::AudioClip::open_mp3(test_data("tone_1s.mp3"));
    ASSERT_NE(clip, nullptr);
    std::size_t decoded = 0;
    // The stream is opened in the capture, on the main thread, and then belongs to the lambda, so
    // the two threads share no stream.
    std::thread decoder([stream = clip->open_stream(), &decoded]() mutable { decoded = read_all(*stream).size(); });
    auto other = clip->open_stream();
    const std::size_t here = read_all(*other).size();
    // `decoded` is written by the other thread without a lock; it may be read only after this
    // join.
    decoder.join();
    EXPECT_EQ(decoded, 2u * 44100u);
    EXPECT_EQ(here, decoded);
}

TEST(AudioClip, BrokenOrMissingFilesAreLoadErrors) {
    ScratchDir dir;
    // A fixed seed gives the same junk bytes on every run, so a failure can be repeated.
    std::mt19937 generator(99);
    std::string junk(8192, '\0');
    for (auto& b : junk) b = static_cast<char>(generator() & 0xff);
    write_file(dir / "junk.mp3", junk);
    write_file(dir / "empty.mp3", "");
    write_file(dir / "text.mp3", "0.5\n1.25\n2");
    // A directory carrying an MP3 name exists as a path but must be reported like a missing file.
    std::filesystem::create_directory(dir / "folder.mp3");

    struct Case {
        const char* name;
        std::string path;
        std::string error_start;
    };
    const Case cases[] = {
        {"missing", (dir / "missing.mp3").string(), "file not found: " + (dir / "missing.mp3").string()},
        {"folder", (dir / "folder.mp3").string(), "file not found: "},
        {"random bytes", (dir / "junk.mp3").string(), "no MP3 audio in " + (dir / "junk.mp3").string()},
        {"empty", (dir / "empty.mp3").string(), "no MP3 audio in "},
        {"text", (dir / "text.mp3").string(), "no MP3 audio in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(engine::AudioClip::open_mp3(c.path, &error), nullptr);
        // rfind with position 0 looks at the start alone, so this is a prefix check; some cases
        // leave out the path that follows.
        EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
    }
}

TEST(AudioClip, DownloadedFileLivesAsLongAsTheClipOrAnyOfItsStreams) {
    ScratchDir dir;
    const auto path = dir / "download.mp3";
    std::filesystem::copy_file(test_data("tone_1s.mp3"), path);
    auto clip = engine::AudioClip::open_downloaded_mp3(path.string(), "Nameid");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Nameid");
    auto stream = clip->open_stream();
    // With the clip gone the stream alone must keep the file, which is deleted when the stream is
    // released as well.
    clip.reset();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(read_all(*stream).size(), 2u * 44100u);
    stream.reset();
    EXPECT_FALSE(std::filesystem::exists(path));

    write_file(path, "not audio");
    EXPECT_EQ(engine::AudioClip::open_downloaded_mp3(path.string(), "Nameid"), nullptr);
    // A failed open removes the file too, so a broken download does not stay on disk.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AudioClip, SamplesInMemoryPlayBackAsGiven) {
    auto clip = engine::AudioClip::from_samples("click", 8000, 2, {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.9f});
    EXPECT_EQ(clip->length_samples(), 3);  // the odd last sample is not a whole frame
    EXPECT_FALSE(clip->is_streamed());
    EXPECT_DOUBLE_EQ(clip->length_seconds(), 3.0 / 8000.0);
    auto stream = clip->open_stream();
    float out[8] = {};
    EXPECT_EQ(stream->read(out, 2), 2u);
    EXPECT_FALSE(stream->at_end());
    // Two frames are asked for and one is left: the short count is the answer, and the values go
    // to out[4] and out[5].
    EXPECT_EQ(stream->read(out + 4, 2), 1u);
    EXPECT_TRUE(stream->at_end());
    EXPECT_FLOAT_EQ(out[0], 0.1f);
    EXPECT_FLOAT_EQ(out[3], -0.2f);
    EXPECT_FLOAT_EQ(out[5], -0.3f);
    ASSERT_TRUE(stream->seek(1));
    // After seek(1) the first value is 0.2, the left sample of the second frame.
    EXPECT_EQ(stream->read(out, 1), 1u);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
}

// Builds a WAV file in memory. Format, channels and bits go into the header as given, while the
// samples are written as 16 bits whatever the header says, so a test can describe data the reader
// must refuse.
std::vector<std::uint8_t> wav_bytes(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                                    std::uint16_t bits, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t value, int size) {
        // Lowest byte first, as WAV requires: 22050 is 0x5622 and is written as 22 56.
        for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The size of what follows this field: "WAVE" 4, the format chunk 8 + 16, the odd chunk 8 + 4,
    // the data header 8, then the samples. Four samples make 48 + 8 = 56.
    put(4 + 8 + 16 + 8 + 4 + 8 + data_size, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    // Bytes per second, then bytes per frame: for 22050 Hz mono at 16 bits, 44100 and 2.
    put(rate * channels * bits / 8, 4);
    put(static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(bits, 2);
    tag("LIST");  // an odd-sized chunk the reader must step over, padding included
    put(3, 4);
    tag("abc");  // three bytes and the pad byte
    tag("data");
    put(data_size, 4);
    // The cast keeps the bit pattern of negative samples: -32768 becomes 0x8000, written as 00 80.
    for (auto s : samples) put(static_cast<std::uint16_t>(s), 2);
    return out;
}

TEST(AudioClip, Pcm16WavIsReadIntoMemory) {
    const auto bytes = wav_bytes(1, 1, 22050, 16, {0, 16384, -32768, 32767});
    std::string error;
    auto clip = engine::AudioClip::from_wav_bytes("tap", bytes, &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->sample_rate(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->length_samples(), 4);
    auto stream = clip->open_stream();
    float out[4];
    ASSERT_EQ(stream->read(out, 4), 4u);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], -1.0f);
    // Samples are divided by 32768, so the lowest reaches -1 exactly and the highest stays just
    // below 1.
    EXPECT_FLOAT_EQ(out[3], 32767.0f / 32768.0f);
}

TEST(AudioClip, UnreadableWavIsALoadError) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    auto cut = wav_bytes(1, 2, 44100, 16, {1, 2});
    // 30 bytes are the 12 of the RIFF header, the 8 of the format chunk's header and 10 of its 16
    // bytes: the cut falls inside the format chunk.
    cut.resize(30);
    const Case cases[] = {
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"8-bit", wav_bytes(1, 1, 8000, 8, {1, 2})},
        {"float", wav_bytes(3, 1, 8000, 16, {1, 2})},
        {"no channels", wav_bytes(1, 0, 8000, 16, {1, 2})},
        {"cut before data", cut},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(engine::AudioClip::from_wav_bytes("x", c.bytes, &error), nullptr);
        // The wording is left open here; what counts is that a refusal comes with a text.
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_EQ(engine::AudioClip::open_wav("/nonexistent/tap.wav", &error), nullptr);
    EXPECT_EQ(error, "file not found: /nonexistent/tap.wav");
}

}  // namespace
