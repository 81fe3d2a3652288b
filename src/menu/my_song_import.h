// Importing a song file dropped onto the window, in the background, with a progress bar on the menu.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "data/song_import.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

class MySongImport : public engine::ComponentOf<MySongImport> {
public:
    // The importer; null until one is created and after it is destroyed.
    static inline engine::Handle<MySongImport> Instance;

    engine::SceneObject* panel = nullptr;  // the progress card, shown while an import runs
    engine::Image* bar = nullptr;          // filled by the share done
    engine::Text* txt = nullptr;           // "Importing <file> 45%"

    // Starts importing `file` into the player's songs; while another import runs it waits its turn (the card
    // says how many do). True when it is started or queued.
    bool import_file(std::string file);
    bool busy() const { return m_job.job != nullptr; }
    std::size_t waiting() const { return m_queue.size(); }

    void on_create() override;
    void on_update() override;
    void on_destroy() override;

private:
    void finish();
    void start(std::string file);

    struct Job {
        std::thread worker;  // runs the import; joined on the main loop once `done`
        std::atomic<double> share{0.0};
        std::atomic<bool> done{false};
        song_import::Result result;  // written by the worker before `done`, read after
        std::string name;
    };
    // A copy of the component (a template copy) starts without a job of its own.
    struct JobSlot {
        std::unique_ptr<Job> job;
        JobSlot() = default;
        JobSlot(const JobSlot&) {}
        JobSlot& operator=(const JobSlot&) { return *this; }
    };
    JobSlot m_job;
    std::deque<std::string> m_queue;  // files dropped while an import runs, in the order they came
};
