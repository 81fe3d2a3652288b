// MP3 decoding through libmpg123: mono float, gapless, ID3 tags.
#include "beatmap/audio_decode.h"

#include <algorithm>
#include <memory>

#include <mpg123.h>

namespace beatmap {
namespace {

// Lets Handle close and free the decoder on every return path, so the early returns below need no
// cleanup of their own.
struct HandleCloser {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleCloser>;

// Gives an empty Handle when the decoder cannot be made or opened, so callers test just that. Both
// parameters are set before the feed is opened, so they hold from the first frame. A down_sample
// of 0 keeps the file's rate, 1 halves it.
Handle open_feed(int down_sample) {
    int err = MPG123_OK;
    Handle h(mpg123_new(nullptr, &err));
    if (!h) return h;
    mpg123_param(h.get(), MPG123_FLAGS, MPG123_MONO_MIX | MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_param(h.get(), MPG123_DOWN_SAMPLE, down_sample, 0.0);
    if (mpg123_open_feed(h.get()) != MPG123_OK) h.reset();
    return h;
}

// mpg123 counts the closing zero in `fill`, so the copy ends in at least one '\0'; the loop strips
// it together with any padding.
std::string text_of(const mpg123_string* s) {
    if (!s || !s->p || s->fill == 0) return {};
    std::string out(s->p, s->fill);
    while (!out.empty() && (out.back() == '\0' || out.back() == ' ')) out.pop_back();
    return out;
}

// For ID3v1 fields, which have a fixed width and no terminator when full: find then gives npos and
// substr keeps the whole field.
std::string text_of(const char* field, std::size_t size) {
    std::string out(field, size);
    out = out.substr(0, out.find('\0'));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// ID3v2 is taken first, and ID3v1, whose fields are short and may cut a name, fills only what is
// still empty. The tag structures belong to the handle, so their text is copied while it is open.
void read_tags(mpg123_handle* h, DecodedAudio& out) {
    if (!(mpg123_meta_check(h) & MPG123_ID3)) return;
    mpg123_id3v1* v1 = nullptr;
    mpg123_id3v2* v2 = nullptr;
    if (mpg123_id3(h, &v1, &v2) != MPG123_OK) return;
    if (v2) {
        out.title = text_of(v2->title);
        out.artist = text_of(v2->artist);
    }
    if (v1) {
        if (out.title.empty()) out.title = text_of(v1->title, sizeof v1->title);
        if (out.artist.empty()) out.artist = text_of(v1->artist, sizeof v1->artist);
    }
}

// The bytes as a seekable stream for the decoder's own reader, so it can scan every frame header.
struct MemoryStream {
    std::span<const std::uint8_t> bytes;
    // Stays within 0 to bytes.size(): read_memory subtracts it from the size in unsigned
    // arithmetic, which would wrap if it went past the end.
    std::size_t at = 0;
};

// Reads short near the end and returns 0 at the end, which the decoder takes as end of file.
mpg123_ssize_t read_memory(void* handle, void* buffer, std::size_t n) {
    auto* s = static_cast<MemoryStream*>(handle);
    n = std::min(n, s->bytes.size() - s->at);
    std::copy_n(s->bytes.data() + s->at, n, static_cast<std::uint8_t*>(buffer));
    s->at += n;
    return static_cast<mpg123_ssize_t>(n);
}

// A target outside the bytes gives -1 and leaves the position as it was; the very end is allowed.
// With 1000 bytes, SEEK_END and -128 lands on 872.
off_t seek_memory(void* handle, off_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(handle);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(s->at)
                                                                   : static_cast<off_t>(s->bytes.size());
    const off_t to = base + offset;
    if (to < 0 || to > static_cast<off_t>(s->bytes.size())) return -1;
    s->at = static_cast<std::size_t>(to);
    return to;
}

}  // namespace

namespace {

struct Scan {
    long rate = 0;         // the file's own sample rate, from the first frame the decoder finds; 0 without one
    double seconds = -1.0; // from every frame header; negative when unknown
};

// One pass over the frame headers (no decoding): the rate and the length.
Scan scan(std::span<const std::uint8_t> bytes) {
    // The defaults mean "unknown", so each early return below hands back just what was learned up
    // to that point.
    Scan out;
    int err = MPG123_OK;
    Handle h(mpg123_new(nullptr, &err));
    if (!h) return out;
    // No down-sampling here, unlike open_feed: decode_mp3 needs the file's own rate to decide
    // whether to halve it.
    mpg123_param(h.get(), MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    MemoryStream stream{bytes};
    if (mpg123_replace_reader_handle(h.get(), read_memory, seek_memory, nullptr) != MPG123_OK ||
        mpg123_open_handle(h.get(), &stream) != MPG123_OK)
        return out;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0) return out;
    out.rate = rate;
    // When this fails the rate is already set and the length stays negative, so decode_mp3 can
    // still go on.
    if (mpg123_scan(h.get()) != MPG123_OK) return out;
    const off_t samples = mpg123_length(h.get());
    if (samples >= 0) out.seconds = static_cast<double>(samples) / static_cast<double>(rate);
    return out;
}

}  // namespace

double mp3_seconds(std::span<const std::uint8_t> bytes) { return scan(bytes).seconds; }

bool looks_like_mp3(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') return true;
    // Frame sync (11 bits), a valid version and layer, a bit rate index that is not "bad".
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
    // Example: FF FB 90 gives version 3, layer 1, bit rate index 9 and rate index 0, and passes.
    // Version 1, layer 0 and rate index 3 are reserved values.
    const int version = (bytes[1] >> 3) & 3, layer = (bytes[1] >> 1) & 3, bitrate = bytes[2] >> 4;
    const int rate = (bytes[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

DecodedAudio decode_mp3(std::span<const std::uint8_t> bytes, const std::function<void(double)>& progress) {
    DecodedAudio out;
    if (!looks_like_mp3(bytes)) {
        out.error = "it does not begin with an MPEG audio frame";
        return out;
    }
    const Scan found = scan(bytes);
    const long file_rate = found.rate;
    if (file_rate <= 0) {
        out.error = "no MPEG audio frame found";
        return out;
    }
    // Must agree with out_rate below: 44100 Hz is decoded at 22050, while a 22050 Hz file keeps
    // its rate.
    Handle h = open_feed(file_rate > 24000 ? 1 : 0);
    if (!h) {
        out.error = "the MP3 decoder cannot start";
        return out;
    }
    // Fed in slices so the caller hears how far the decoding is.
    constexpr std::size_t k_slice = 256 * 1024;
    std::vector<float> block(16384);
    // The whole song in one allocation where its length is known: no doubling on the way.
    const long out_rate = file_rate > 24000 ? file_rate / 2 : file_rate;
    const double known = found.seconds;
    // An unknown length is negative and passes here; the sample count in the loop then enforces
    // the limit.
    if (known > k_max_song_seconds) {
        out.error = "the song is longer than the longest one decoded";
        return out;
    }
    // One block of slack covers rounding and the last read. At 22050 Hz the 1200 s limit comes to
    // 26,460,000 + 16,384 samples.
    const auto samples_of = [&](double seconds) {
        return static_cast<std::size_t>(seconds * static_cast<double>(out_rate)) + block.size();
    };
    const std::size_t max_samples = samples_of(k_max_song_seconds);
    if (known > 0.0) out.samples.reserve(std::min(max_samples, samples_of(known)));
    long rate = 0;
    std::size_t fed = 0;
    bool broken = false;
    while (fed < bytes.size() && !broken) {
        const std::size_t n = std::min(k_slice, bytes.size() - fed);
        mpg123_feed(h.get(), bytes.data() + fed, n);
        fed += n;
        // Empties the decoder of all it can make from this slice before the next one is fed.
        while (true) {
            std::size_t done = 0;
            const int r = mpg123_read(h.get(), block.data(), block.size() * sizeof(float), &done);
            // Kept before `r` is looked at, since a read can deliver samples along with a code
            // other than MPG123_OK. `done` counts bytes, hence the division.
            out.samples.insert(out.samples.end(), block.data(), block.data() + done / sizeof(float));
            if (out.samples.size() > max_samples) {
                out.error = "the song is longer than the longest one decoded";
                out.samples = {};
                return out;
            }
            // Comes ahead of the first samples and is the one place `rate` is set; without it the
            // check after the loop reports no audio.
            if (r == MPG123_NEW_FORMAT) {
                int channels = 0, encoding = 0;
                mpg123_getformat(h.get(), &rate, &channels, &encoding);
                if (encoding != MPG123_ENC_FLOAT_32 || channels != 1) {
                    out.error = "the MP3 decoder gave an unexpected sample format";
                    return out;
                }
                continue;
            }
            if (r == MPG123_OK) continue;
            if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
            // An error before the first sample fails the file; a later one just ends the decoding.
            if (out.samples.empty()) {
                out.error = std::string("cannot decode: ") + mpg123_strerror(h.get());
                return out;
            }
            broken = true;  // a broken tail: keep what decoded
            break;
        }
        if (progress) progress(static_cast<double>(fed) / static_cast<double>(bytes.size()));
    }
    read_tags(h.get(), out);
    if (rate <= 0 || out.samples.empty()) {
        out.error = "no audio in the file";
        return out;
    }
    // This is the decoder's output rate, after any halving, so that count over rate gives true
    // seconds: 661,500 samples at 22050 are 30 s.
    out.rate = static_cast<int>(rate);
    out.seconds = static_cast<double>(out.samples.size()) / static_cast<double>(rate);
    return out;
}

}  // namespace beatmap
