// Sound in the page: Web Audio. The browser decodes the songs and plays them from its own buffers; a voice's
// position is read from the audio context's clock at the moment its frame will be seen, through the output
// timestamp (which context moment the speaker plays now), so the picture shows what is heard then.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine {

class WebAudioOutput final : public AudioOutput {
public:
    WebAudioOutput();
    ~WebAudioOutput() override;

    std::unique_ptr<AudioVoice> create_voice() override;
    void play_one_shot(std::shared_ptr<AudioClip> clip, float volume) override;
    // Takes the context's heard time for this frame (voices read it until the next frame).
    void advance(double seconds) override;
    // Voices hold exactly where they are and go on from there.
    void set_app_paused(bool paused) override;

    // How far ahead of now the frame being made will be on screen.
    void set_frame_lead(double seconds) { m_lead_seconds = seconds; }
    // Whether the browser lets the context run (after the first tap).
    static bool running();

    // The browser's buffer holding this clip's sound: one registered by the loader, or made once from the
    // samples of a clip held in memory. 0 when there is none.
    static int buffer_of(const std::shared_ptr<AudioClip>& clip);
    static void register_buffer(const std::shared_ptr<AudioClip>& clip, int buffer);

    class Voice;

private:
    friend class Voice;
    double m_lead_seconds = 1.0 / 60.0;
    double m_heard = 0.0;
    bool m_paused = false;
    std::vector<Voice*> m_voices;
};

}  // namespace engine
