// Other formats into MP3: FFmpeg's demuxers and decoders read, libswresample makes 44.1 kHz stereo, LAME encodes.
#include "beatmap/audio_transcode.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/macros.h>
#include <libswresample/swresample.h>
}
#include <lame/lame.h>

#include "beatmap/audio_decode.h"

namespace beatmap {
namespace {

// The copy's rate: one LAME encodes without resampling of its own, and one the game's decoder plays as it is.
constexpr int k_rate = 44100;
// Only these containers are opened (FFmpeg reads many more, each of them code run on the player's file).
constexpr const char* k_formats = "wav,flac,ogg,mov,mp4,m4a";
// Shared by two refusals: a container that does not open, and a file with no audio stream in a
// known codec.
constexpr const char* k_not_a_song = "it is not a song file the game reads (MP3, Ogg Vorbis, FLAC, WAV or M4A/AAC)";

// FFmpeg's libraries and LAME are loaded on the first song that is not an MP3 (dlopen), not linked: they are
// about a hundred shared libraries with what they pull in, and a run that only plays maps none of them. The
// headers give the types; the names to open are the ones of the headers' major versions (their ABI).
#define TUMBLEROO_SONAME(name, major) "lib" #name ".so." AV_STRINGIFY(major)
// Each list is expanded twice, once into the pointers of Codecs and once into the lookups of
// load_codecs. A newly used function needs just one entry here, in the list of the library that
// exports it.
#define TUMBLEROO_AVUTIL(X)                                                                                        \
    X(av_log_set_level) X(av_dict_set) X(av_dict_free) X(av_dict_get) X(av_channel_layout_default)                 \
    X(av_channel_layout_copy) X(av_channel_layout_uninit) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref)
#define TUMBLEROO_AVCODEC(X)                                                                                       \
    X(avcodec_alloc_context3) X(avcodec_parameters_to_context) X(avcodec_open2) X(avcodec_free_context)            \
    X(avcodec_send_packet) X(avcodec_receive_frame) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref)
#define TUMBLEROO_AVFORMAT(X)                                                                                      \
    X(avformat_open_input) X(avformat_find_stream_info) X(av_find_best_stream) X(avformat_close_input)             \
    X(av_read_frame) X(avio_size) X(avio_seek)
#define TUMBLEROO_SWRESAMPLE(X) X(swr_alloc_set_opts2) X(swr_init) X(swr_free) X(swr_get_out_samples) X(swr_convert)
#define TUMBLEROO_LAME(X)                                                                                          \
    X(lame_init) X(lame_set_in_samplerate) X(lame_set_out_samplerate) X(lame_set_num_channels) X(lame_set_VBR)     \
    X(lame_set_VBR_quality) X(lame_set_bWriteVbrTag) X(lame_init_params) X(lame_encode_buffer_interleaved_ieee_float) \
    X(lame_encode_flush) X(lame_get_lametag_frame) X(lame_close)

// One pointer per listed function, under the function's own name and with the type its header
// declares, so calls through av() are still type-checked. All are null until load_codecs fills
// them.
struct Codecs {
#define TUMBLEROO_SLOT(f) decltype(&::f) f = nullptr;
    TUMBLEROO_AVUTIL(TUMBLEROO_SLOT)
    TUMBLEROO_AVCODEC(TUMBLEROO_SLOT)
    TUMBLEROO_AVFORMAT(TUMBLEROO_SLOT)
    TUMBLEROO_SWRESAMPLE(TUMBLEROO_SLOT)
    TUMBLEROO_LAME(TUMBLEROO_SLOT)
#undef TUMBLEROO_SLOT
};

// Written only inside the call_once of load_codecs, which also makes the finished table visible to
// each thread that returns from it. After that it is only read, so it needs no lock.
Codecs g_codecs;
std::string g_codecs_missing;  // empty once every library and function is there

// Loads the libraries once (any thread); false, with g_codecs_missing saying what lacks, when one is not there.
bool load_codecs() {
    static std::once_flag once;
    std::call_once(once, [] {
        const auto open = [](const char* soname) {
            // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not in
            // the middle of a song. RTLD_LOCAL keeps the libraries' symbols out of the global
            // lookup. The handle is not closed, so the pointers stay good for the whole run.
            void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
            if (!lib && g_codecs_missing.empty()) g_codecs_missing = dlerror();
            return lib;
        };
        // Keeps the first thing found lacking and leaves later ones out, since one missing library
        // tends to bring others down with it.
        const auto take = [](void* lib, auto& slot, const char* name) {
            if (lib) slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
            if (lib && !slot && g_codecs_missing.empty()) g_codecs_missing = std::string("no ") + name + " in its libraries";
        };
#define TUMBLEROO_TAKE(f) take(lib, g_codecs.f, #f);
        if (void* lib = open(TUMBLEROO_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR))) { TUMBLEROO_AVUTIL(TUMBLEROO_TAKE) }
        if (void* lib = open(TUMBLEROO_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR))) { TUMBLEROO_AVCODEC(TUMBLEROO_TAKE) }
        if (void* lib = open(TUMBLEROO_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR))) { TUMBLEROO_AVFORMAT(TUMBLEROO_TAKE) }
        if (void* lib = open(TUMBLEROO_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR))) {
            TUMBLEROO_SWRESAMPLE(TUMBLEROO_TAKE)
        }
        // LAME's soname is written out, where FFmpeg's are built from the major versions in its
        // headers.
        if (void* lib = open("libmp3lame.so.0")) { TUMBLEROO_LAME(TUMBLEROO_TAKE) }
#undef TUMBLEROO_TAKE
    });
    return g_codecs_missing.empty();
}

// Call through this only after load_codecs has returned true; before that the pointers may be
// null.
const Codecs& av() { return g_codecs; }

// The container whitelist says nothing about the codec inside, so this narrows it further: Opus in
// Ogg opens but is refused here. The PCM test relies on FFmpeg numbering its PCM codecs in one
// run, from PCM_S16LE up to, but not including, ADPCM_IMA_QT.
bool known_codec(AVCodecID id) {
    const bool pcm = id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
    return pcm || id == AV_CODEC_ID_VORBIS || id == AV_CODEC_ID_FLAC || id == AV_CODEC_ID_AAC ||
           id == AV_CODEC_ID_ALAC;
}

// FFmpeg's free functions take the address of the pointer and null it. Here that is the closer's
// own parameter, which is enough, as unique_ptr drops its copy anyway. The closers call through
// av(), so the objects they guard can exist only once the libraries are loaded.
struct InputCloser {
    void operator()(AVFormatContext* c) const { av().avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { av().avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av().av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av().av_packet_free(&p); }
};
struct ResamplerCloser {
    void operator()(SwrContext* s) const { av().swr_free(&s); }
};
struct LameCloser {
    void operator()(lame_global_flags* l) const { av().lame_close(l); }
};

// The first of the two dictionaries that has the key wins. Flags of 0 match the whole key without
// regard to case, so a "TITLE" comment answers to "title".
std::string tag(const AVFormatContext* format, const AVStream* stream, const char* key) {
    // Ogg keeps its comments on the stream, the others on the file.
    for (const AVDictionary* d : {format->metadata, stream->metadata})
        if (const AVDictionaryEntry* e = av().av_dict_get(d, key, nullptr, 0); e && e->value) return e->value;
    return {};
}

// Feeds 44.1 kHz stereo float into LAME and keeps what it gives.
class Encoder {
public:
    // The settings take effect in lame_init_params, so it has to come last; a negative result
    // means LAME refused them. Call open once, before add and finish.
    bool open() {
        m_lame.reset(av().lame_init());
        if (!m_lame) return false;
        av().lame_set_in_samplerate(m_lame.get(), k_rate);
        av().lame_set_out_samplerate(m_lame.get(), k_rate);
        av().lame_set_num_channels(m_lame.get(), 2);
        av().lame_set_VBR(m_lame.get(), vbr_default);
        av().lame_set_VBR_quality(m_lame.get(), 2.0f);  // about 190 kbit/s: no audible loss
        av().lame_set_bWriteVbrTag(m_lame.get(), 1);     // the LAME tag: delay and padding, for gapless decoding
        return av().lame_init_params(m_lame.get()) >= 0;
    }
    bool add(const float* stereo, int frames) {
        // LAME's worst case for one call, a quarter more bytes than frames plus 7200: 1024 frames
        // need 8480 bytes.
        m_buffer.resize(static_cast<std::size_t>(frames) * 5 / 4 + 7200);
        const int n = av().lame_encode_buffer_interleaved_ieee_float(m_lame.get(), stereo, frames, m_buffer.data(),
                                                                static_cast<int>(m_buffer.size()));
        // Zero is no error: LAME holds samples back until it has a full frame.
        if (n < 0) return false;
        m_mp3.append(reinterpret_cast<const char*>(m_buffer.data()), static_cast<std::size_t>(n));
        return true;
    }
    // Call once, after the last add: it flushes what LAME still holds and moves the finished MP3
    // out, leaving the encoder empty.
    std::string finish() {
        m_buffer.resize(7200);
        const int n = av().lame_encode_flush(m_lame.get(), m_buffer.data(), static_cast<int>(m_buffer.size()));
        if (n > 0) m_mp3.append(reinterpret_cast<const char*>(m_buffer.data()), static_cast<std::size_t>(n));
        // The tag goes over the empty frame LAME left at the front for it.
        unsigned char frame[2880];
        // Asked for after the flush, because the tag records totals that are known only then. It
        // replaces bytes already in the MP3, so the length does not change.
        const std::size_t size = av().lame_get_lametag_frame(m_lame.get(), frame, sizeof frame);
        if (size > 0 && size <= m_mp3.size()) std::memcpy(m_mp3.data(), frame, size);
        return std::move(m_mp3);
    }

private:
    std::unique_ptr<lame_global_flags, LameCloser> m_lame;
    std::vector<unsigned char> m_buffer;
    std::string m_mp3;
};

}  // namespace

// The path is demuxer, decoder, resampler, encoder, with one packet and one frame reused
// throughout. Each failure returns `out` with its error set, and the owners below release whatever
// was opened so far.
TranscodedSong transcode_to_mp3(const std::filesystem::path& file, const std::function<void(double)>& progress) {
    TranscodedSong out;
    if (!load_codecs()) {
        out.error = "reading it needs FFmpeg's libraries and LAME: " + g_codecs_missing;
        return out;
    }
    av().av_log_set_level(AV_LOG_QUIET);  // the reason goes to the player in our words
    AVFormatContext* raw = nullptr;
    AVDictionary* options = nullptr;
    av().av_dict_set(&options, "format_whitelist", k_formats, 0);
    const int opened = av().avformat_open_input(&raw, file.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
    // whether or not the open succeeded.
    av().av_dict_free(&options);
    if (opened < 0) {
        out.error = k_not_a_song;
        return out;
    }
    // Owned only from here on: when the open fails, FFmpeg frees the context itself. Declared
    // ahead of the decoder and the resampler, it outlives both.
    const std::unique_ptr<AVFormatContext, InputCloser> format(raw);
    const AVCodec* codec = nullptr;
    // Failing to read the stream info is folded into index -1, so it takes the same way out as a
    // file without audio.
    const int index = av().avformat_find_stream_info(format.get(), nullptr) < 0
                          ? -1
                          : av().av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec || !known_codec(codec->id)) {
        out.error = k_not_a_song;
        return out;
    }
    // Borrowed from `format`, not owned.
    const AVStream* stream = format->streams[index];
    out.title = tag(format.get(), stream, "title");
    out.artist = tag(format.get(), stream, "artist");
    // The length the container gives, before a sample is decoded.
    const double said = stream->duration != AV_NOPTS_VALUE ? static_cast<double>(stream->duration) * av_q2d(stream->time_base)
                        : format->duration != AV_NOPTS_VALUE ? static_cast<double>(format->duration) / AV_TIME_BASE
                                                             : 0.0;
    // Used both before decoding and in the middle of it. `out.seconds` is still 0 in either case,
    // so the length reported is the container's, or 0 when it gave none.
    const auto too_long = [&] {
        out.error = "the song is longer than the longest one decoded";
        out.too_long = true;
        out.seconds = std::max(out.seconds, said);
        return out;
    };
    // A container that gives no length has `said` at 0 and passes; the frame count in convert
    // catches it later.
    if (said > k_max_song_seconds) return too_long();

    std::unique_ptr<AVCodecContext, CodecCloser> decoder(av().avcodec_alloc_context3(codec));
    if (!decoder || av().avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        av().avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        out.error = "its audio cannot be decoded";
        return out;
    }
    AVChannelLayout source_layout{};
    // Some files give only a number of channels and no layout. The resampler needs one to mix
    // from, so the usual layout for that number is assumed: 2 channels become left and right.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av().av_channel_layout_default(&source_layout, decoder->ch_layout.nb_channels);
    else
        av().av_channel_layout_copy(&source_layout, &decoder->ch_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* raw_swr = nullptr;
    // One resampler does all three changes: rate, sample format and channel mix. It keeps its own
    // copy of the source layout, which is why ours can be released right after.
    const int made = av().swr_alloc_set_opts2(&raw_swr, &stereo, AV_SAMPLE_FMT_FLT, k_rate, &source_layout,
                                         decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    av().av_channel_layout_uninit(&source_layout);
    std::unique_ptr<SwrContext, ResamplerCloser> resampler(raw_swr);
    Encoder encoder;
    // The order matters: after a failed allocation the test stops before swr_init sees the
    // resampler.
    if (made < 0 || av().swr_init(resampler.get()) < 0 || !encoder.open()) {
        out.error = "its audio cannot be converted";
        return out;
    }

    const std::unique_ptr<AVPacket, PacketCloser> packet(av().av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameCloser> frame(av().av_frame_alloc());
    std::vector<float> pcm;
    // 1200 s at 44100 Hz make 52,920,000 frames, a frame being one left and right pair.
    const auto max_frames = static_cast<std::int64_t>(k_max_song_seconds * k_rate);
    std::int64_t frames = 0;
    // Converts (and with no frame, drains) into the encoder; false when the song runs past the limit.
    const auto convert = [&](const AVFrame* f) {
        // An upper bound that includes samples the resampler still holds, so the output fits in
        // one call. The buffer needs twice as many floats, for two interleaved channels.
        const int room = av().swr_get_out_samples(resampler.get(), f ? f->nb_samples : 0);
        if (room <= 0) return true;
        pcm.resize(static_cast<std::size_t>(room) * 2);
        auto* target = reinterpret_cast<std::uint8_t*>(pcm.data());
        const int n = av().swr_convert(resampler.get(), &target, room, f ? const_cast<const std::uint8_t**>(f->extended_data) : nullptr,
                                  f ? f->nb_samples : 0);
        // Zero means the resampler has kept the input for later, which is fine; a negative value
        // is an error.
        if (n <= 0) return n == 0;
        frames += n;
        // Counted before encoding, so audio past the limit never reaches LAME, and the caller can
        // tell from `frames` whether the limit or an error stopped it.
        return frames <= max_frames && encoder.add(pcm.data(), n);
    };
    const auto drain = [&] {
        // Ends on any nonzero result: the decoder wants another packet, or it has been flushed to
        // its end.
        while (av().avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const bool fine = convert(frame.get());
            av().av_frame_unref(frame.get());
            if (!fine) return false;
        }
        return true;
    };
    const std::int64_t size = format->pb ? av().avio_size(format->pb) : -1;
    // Starts below 0 so that 0 percent is reported too.
    int last_percent = -1;
    while (av().av_read_frame(format.get(), packet.get()) >= 0) {
        bool fine = true;
        // Packets of other streams, such as cover art, are passed over. So is one the decoder
        // rejects, which costs that bit of sound and not the whole song.
        if (packet->stream_index == index && av().avcodec_send_packet(decoder.get(), packet.get()) >= 0) fine = drain();
        // Done for each packet, used or not, and before the early return, because av_read_frame
        // hands over a new reference every time.
        av().av_packet_unref(packet.get());
        if (!fine) return frames > max_frames ? too_long() : (out.error = "its audio cannot be encoded", out);
        if (progress && size > 0) {
            // A seek by 0 from the current place just tells the position. With 3,000,000 of
            // 12,000,000 bytes read this is 25, reported as 0.25, and not again until the
            // percentage changes.
            const int percent = static_cast<int>(100 * av().avio_seek(format->pb, 0, SEEK_CUR) / size);
            if (percent != last_percent) progress(std::min(1.0, (last_percent = percent) / 100.0));
        }
    }
    // A null packet tells the decoder that the input is over. Then drain collects the frames it
    // held back, and only after those does convert(nullptr) empty the resampler; the other way
    // round the end of the song would be lost or out of order.
    av().avcodec_send_packet(decoder.get(), nullptr);
    if (!drain() || !convert(nullptr)) return frames > max_frames ? too_long() : (out.error = "its audio cannot be encoded", out);
    if (frames == 0) {
        out.error = "no audio in the file";
        return out;
    }
    // Taken from the frames really converted, not from the container's claim: 7,938,000 frames are
    // 180 s.
    out.seconds = static_cast<double>(frames) / k_rate;
    out.mp3 = encoder.finish();
    if (progress) progress(1.0);
    return out;
}

}  // namespace beatmap
