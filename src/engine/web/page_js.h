// The functions of page_library.js, the browser's side of the page backend.
#pragma once

#include <cstdint>

extern "C" {
int tr_audio_open();
int tr_audio_running();
// The audio context's time being heard `ahead_ms` from now.
double tr_audio_heard(double ahead_ms);
int tr_audio_buffer_from_samples(const float* interleaved, int frames, int channels, int rate);
void tr_audio_buffer_free(int buffer);
double tr_voice_play(int voice, int buffer, double offset, int loop, float volume);
void tr_voice_stop(int voice);
void tr_voice_volume(int voice, float volume);
void tr_voice_free(int voice);
void tr_one_shot(int buffer, float volume);
void tr_fetch(int request, const char* url, int as_audio);
std::uint8_t* tr_text_render(const char* text, int pixel_size, int bold, int wrap_width, int align, float line_ratio,
                             int* out_size);
void tr_data_mount(const char* path);
void tr_data_sync();
void tr_open_tab(const char* url);
char* tr_query();
void tr_publish_state(const char* json);
void tr_publish_summary(const char* line);
void tr_first_frame();
}
