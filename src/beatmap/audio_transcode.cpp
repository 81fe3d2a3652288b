// Other formats into MP3: FFmpeg's demuxers and decoders read, libswresample makes 44.1 kHz stereo, LAME encodes.
#include "beatmap/audio_transcode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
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
constexpr const char* k_not_a_song = "it is not a song file the game reads (MP3, Ogg Vorbis, FLAC, WAV or M4A/AAC)";

bool known_codec(AVCodecID id) {
    const bool pcm = id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
    return pcm || id == AV_CODEC_ID_VORBIS || id == AV_CODEC_ID_FLAC || id == AV_CODEC_ID_AAC ||
           id == AV_CODEC_ID_ALAC;
}

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ResamplerCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct LameCloser {
    void operator()(lame_global_flags* l) const { lame_close(l); }
};

std::string tag(const AVFormatContext* format, const AVStream* stream, const char* key) {
    // Ogg keeps its comments on the stream, the others on the file.
    for (const AVDictionary* d : {format->metadata, stream->metadata})
        if (const AVDictionaryEntry* e = av_dict_get(d, key, nullptr, 0); e && e->value) return e->value;
    return {};
}

// Feeds 44.1 kHz stereo float into LAME and keeps what it gives.
class Encoder {
public:
    bool open() {
        m_lame.reset(lame_init());
        if (!m_lame) return false;
        lame_set_in_samplerate(m_lame.get(), k_rate);
        lame_set_out_samplerate(m_lame.get(), k_rate);
        lame_set_num_channels(m_lame.get(), 2);
        lame_set_VBR(m_lame.get(), vbr_default);
        lame_set_VBR_quality(m_lame.get(), 2.0f);  // about 190 kbit/s: no audible loss
        lame_set_bWriteVbrTag(m_lame.get(), 1);     // the LAME tag: delay and padding, for gapless decoding
        return lame_init_params(m_lame.get()) >= 0;
    }
    bool add(const float* stereo, int frames) {
        m_buffer.resize(static_cast<std::size_t>(frames) * 5 / 4 + 7200);
        const int n = lame_encode_buffer_interleaved_ieee_float(m_lame.get(), stereo, frames, m_buffer.data(),
                                                                static_cast<int>(m_buffer.size()));
        if (n < 0) return false;
        m_mp3.append(reinterpret_cast<const char*>(m_buffer.data()), static_cast<std::size_t>(n));
        return true;
    }
    std::string finish() {
        m_buffer.resize(7200);
        const int n = lame_encode_flush(m_lame.get(), m_buffer.data(), static_cast<int>(m_buffer.size()));
        if (n > 0) m_mp3.append(reinterpret_cast<const char*>(m_buffer.data()), static_cast<std::size_t>(n));
        // The tag goes over the empty frame LAME left at the front for it.
        unsigned char frame[2880];
        const std::size_t size = lame_get_lametag_frame(m_lame.get(), frame, sizeof frame);
        if (size > 0 && size <= m_mp3.size()) std::memcpy(m_mp3.data(), frame, size);
        return std::move(m_mp3);
    }

private:
    std::unique_ptr<lame_global_flags, LameCloser> m_lame;
    std::vector<unsigned char> m_buffer;
    std::string m_mp3;
};

}  // namespace

TranscodedSong transcode_to_mp3(const std::filesystem::path& file, const std::function<void(double)>& progress) {
    TranscodedSong out;
    av_log_set_level(AV_LOG_QUIET);  // the reason goes to the player in our words
    AVFormatContext* raw = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", k_formats, 0);
    const int opened = avformat_open_input(&raw, file.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        out.error = k_not_a_song;
        return out;
    }
    const std::unique_ptr<AVFormatContext, InputCloser> format(raw);
    const AVCodec* codec = nullptr;
    const int index = avformat_find_stream_info(format.get(), nullptr) < 0
                          ? -1
                          : av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec || !known_codec(codec->id)) {
        out.error = k_not_a_song;
        return out;
    }
    const AVStream* stream = format->streams[index];
    out.title = tag(format.get(), stream, "title");
    out.artist = tag(format.get(), stream, "artist");
    // The length the container gives, before a sample is decoded.
    const double said = stream->duration != AV_NOPTS_VALUE ? static_cast<double>(stream->duration) * av_q2d(stream->time_base)
                        : format->duration != AV_NOPTS_VALUE ? static_cast<double>(format->duration) / AV_TIME_BASE
                                                             : 0.0;
    const auto too_long = [&] {
        out.error = "the song is longer than the longest one decoded";
        out.too_long = true;
        out.seconds = std::max(out.seconds, said);
        return out;
    };
    if (said > k_max_song_seconds) return too_long();

    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        out.error = "its audio cannot be decoded";
        return out;
    }
    AVChannelLayout source_layout{};
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&source_layout, decoder->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&source_layout, &decoder->ch_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* raw_swr = nullptr;
    const int made = swr_alloc_set_opts2(&raw_swr, &stereo, AV_SAMPLE_FMT_FLT, k_rate, &source_layout,
                                         decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&source_layout);
    std::unique_ptr<SwrContext, ResamplerCloser> resampler(raw_swr);
    Encoder encoder;
    if (made < 0 || swr_init(resampler.get()) < 0 || !encoder.open()) {
        out.error = "its audio cannot be converted";
        return out;
    }

    const std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::vector<float> pcm;
    const auto max_frames = static_cast<std::int64_t>(k_max_song_seconds * k_rate);
    std::int64_t frames = 0;
    // Converts (and with no frame, drains) into the encoder; false when the song runs past the limit.
    const auto convert = [&](const AVFrame* f) {
        const int room = swr_get_out_samples(resampler.get(), f ? f->nb_samples : 0);
        if (room <= 0) return true;
        pcm.resize(static_cast<std::size_t>(room) * 2);
        auto* target = reinterpret_cast<std::uint8_t*>(pcm.data());
        const int n = swr_convert(resampler.get(), &target, room, f ? const_cast<const std::uint8_t**>(f->extended_data) : nullptr,
                                  f ? f->nb_samples : 0);
        if (n <= 0) return n == 0;
        frames += n;
        return frames <= max_frames && encoder.add(pcm.data(), n);
    };
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const bool fine = convert(frame.get());
            av_frame_unref(frame.get());
            if (!fine) return false;
        }
        return true;
    };
    const std::int64_t size = format->pb ? avio_size(format->pb) : -1;
    int last_percent = -1;
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        bool fine = true;
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0) fine = drain();
        av_packet_unref(packet.get());
        if (!fine) return frames > max_frames ? too_long() : (out.error = "its audio cannot be encoded", out);
        if (progress && size > 0) {
            const int percent = static_cast<int>(100 * avio_tell(format->pb) / size);
            if (percent != last_percent) progress(std::min(1.0, (last_percent = percent) / 100.0));
        }
    }
    avcodec_send_packet(decoder.get(), nullptr);
    if (!drain() || !convert(nullptr)) return frames > max_frames ? too_long() : (out.error = "its audio cannot be encoded", out);
    if (frames == 0) {
        out.error = "no audio in the file";
        return out;
    }
    out.seconds = static_cast<double>(frames) / k_rate;
    out.mp3 = encoder.finish();
    if (progress) progress(1.0);
    return out;
}

}  // namespace beatmap
