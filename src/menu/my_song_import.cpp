// The window's import: the worker makes the beat map and writes the files; the main loop shows its progress
// and, when it is done, adds the song's row and tells the player what happened.
#include "menu/my_song_import.h"

#include <filesystem>

#include <fmt/format.h>

#include "data/database.h"
#include "data/my_songs.h"
#include "engine/core/scene_object.h"
#include "engine/io/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "menu/controll_menu.h"

void MySongImport::on_create() { Instance = this; }

void MySongImport::on_destroy() {
    m_queue.clear();  // what was not begun is not begun
    if (m_job.job) m_job.job->worker.join();
    m_job.job.reset();
    if (Instance.get() == this) Instance = nullptr;
}

bool MySongImport::import_file(std::string file) {
    if (busy()) {
        engine::log::info("Importing " + file + " after the songs before it");
        m_queue.push_back(std::move(file));
        return true;
    }
    start(std::move(file));
    return true;
}

void MySongImport::start(std::string file) {
    m_job.job = std::make_unique<Job>();
    Job* job = m_job.job.get();
    job->name = std::filesystem::path(file).filename().string();
    if (panel) panel->set_active(true);
    engine::log::info("Importing " + file);
    // The folder is read here, on the main loop; the worker touches only the job and the files.
    job->worker = std::thread([job, file = std::move(file), folder = my_songs::folder()] {
        job->result = song_import::import_file({file, {}, {}}, folder, [job](double share) { job->share = share; });
        job->done = true;
    });
}

void MySongImport::on_update() {
    Job* job = m_job.job.get();
    if (!job) return;
    const double share = job->share;
    if (bar) bar->fill_amount = static_cast<float>(share);
    const std::string more = m_queue.empty() ? "" : fmt::format("  (+{})", m_queue.size());
    if (txt) txt->set_text(fmt::format("Importing {}  {}%{}", job->name, static_cast<int>(share * 100.0), more));
    if (job->done) finish();
}

void MySongImport::finish() {
    m_job.job->worker.join();
    const song_import::Result result = std::move(m_job.job->result);
    m_job.job.reset();
    if (panel) panel->set_active(false);
    engine::log::info(result.message);
    database* db = database::Instance.get();
    if (db && result.outcome == song_import::Outcome::Imported) {
        my_songs::add_new(db->mySongs);
        if (ControllMenu* menu = ControllMenu::Instance.get()) menu->add_my_song_row(result.song);
    }
    if (ControllMenu* menu = ControllMenu::Instance.get()) menu->show_message(result.message);
    if (!m_queue.empty()) {
        std::string next = std::move(m_queue.front());
        m_queue.pop_front();
        start(std::move(next));
    }
}
