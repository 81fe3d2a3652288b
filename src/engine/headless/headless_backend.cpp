// The headless frame: scripted events, then one fixed step.
#include "engine/headless/headless_backend.h"

#include <vector>

#include "engine/platform/random.h"
#include "engine/platform/rewarded_ads.h"

namespace engine {

struct HeadlessBackend::Pending {
    struct Event {
        enum class Kind { Down, Move, Up, Key, Wheel } kind;
        glm::vec2 position{0.0f};
        int finger = 0;
        Key key = Key::Escape;
        float notches = 0.0f;
        double age = 0.0;
    };
    std::vector<Event> events;
};

namespace {
AssetLoader::Options deterministic_loader() {
    AssetLoader::Options o;
    o.deterministic = true;
    return o;
}
}  // namespace

HeadlessBackend::HeadlessBackend(HeadlessConfig config)
    : m_config(config), m_audio(config.simulated_latency_seconds), m_loader(deterministic_loader()), m_pending(std::make_unique<Pending>()) {
    m_world.make_current();
    m_world.ui_events();  // taps reach the UI from the first frame
    m_world.set_audio_output(&m_audio);
    m_world.screen.width = config.screen_width;
    m_world.screen.height = config.screen_height;
    m_world.time.target_frame_rate = static_cast<int>(1.0 / config.step_seconds + 0.5);
    random().set_seed(config.seed);
    set_asset_loader(&m_loader);
    set_rewarded_ads(&m_ads);
    m_ads.set_ready("rewardedVideo", true);
    m_world.add_frame_start_hook([this] {
        m_loader.poll();
        m_ads.pump();
    });
}

HeadlessBackend::~HeadlessBackend() {
    m_world.destroy_all_objects();
    set_asset_loader(nullptr);
    set_rewarded_ads(nullptr);
}

void HeadlessBackend::step() {
    if (m_world.app_is_paused()) return;
    Input& in = m_world.input;
    in.begin_frame();
    for (auto& e : m_pending->events) {
        // Finger 0 is pointer 0: a tap reads as a click too, as on the desktop.
        switch (e.kind) {
            case Pending::Event::Kind::Down:
                in.apply(InputEvent::down(e.finger, e.position));
                in.set_press_age(e.age);
                break;
            case Pending::Event::Kind::Move: in.apply(InputEvent::move(e.finger, e.position)); break;
            case Pending::Event::Kind::Up: in.apply(InputEvent::up(e.finger, e.position)); break;
            case Pending::Event::Kind::Key: in.apply(InputEvent::key_event(e.key, true)); break;
            case Pending::Event::Kind::Wheel:
                in.apply(InputEvent::move(e.finger, e.position));
                in.apply(InputEvent::scroll(static_cast<float>(e.notches)));
                break;
        }
    }
    bool had_key = false;
    for (auto& e : m_pending->events) had_key |= e.kind == Pending::Event::Kind::Key;
    m_pending->events.clear();
    m_world.time.clock_lead = m_audio.clock_lead();
    m_world.step(m_config.step_seconds);
    if (had_key) {
        // Keys are pressed for one frame.
        for (int k = 0; k < static_cast<int>(Key::Count); ++k) in.apply(InputEvent::key_event(static_cast<Key>(k), false));
    }
}

void HeadlessBackend::step(int frames) {
    for (int i = 0; i < frames; ++i) step();
}

bool HeadlessBackend::step_until(const std::function<bool()>& condition, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
        if (condition()) return true;
        step();
    }
    return condition();
}

void HeadlessBackend::finger_down(glm::vec2 p, int finger, double age) {
    Pending::Event e{Pending::Event::Kind::Down, p, finger};
    e.age = age;
    m_pending->events.push_back(e);
}
void HeadlessBackend::finger_move(glm::vec2 p, int finger) {
    m_pending->events.push_back({Pending::Event::Kind::Move, p, finger});
}
void HeadlessBackend::finger_up(glm::vec2 p, int finger) {
    m_pending->events.push_back({Pending::Event::Kind::Up, p, finger});
}
void HeadlessBackend::mouse_wheel(glm::vec2 p, float notches) {
    Pending::Event e{Pending::Event::Kind::Wheel, p};
    e.notches = notches;
    m_pending->events.push_back(e);
}
void HeadlessBackend::key_press(Key key) {
    Pending::Event e{Pending::Event::Kind::Key};
    e.key = key;
    m_pending->events.push_back(e);
}

void HeadlessBackend::drag(glm::vec2 from, glm::vec2 to, int frames, int finger) {
    finger_down(from, finger);
    step();
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        finger_move(from + (to - from) * t, finger);
        step();
    }
    finger_up(to, finger);
    step();
}

void HeadlessBackend::tap(glm::vec2 position, int finger) {
    finger_down(position, finger);
    step();
    finger_up(position, finger);
    step();
}

}  // namespace engine
