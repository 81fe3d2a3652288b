// The run's log: a filter for the terminal and the log file.
#include "app/run_log.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "engine/core/log.h"

struct RunLog::Sink {
    Terminal terminal = Terminal::Headless;
    std::mutex mutex;  // lines come from the services' and the loader's threads too
    std::ofstream file;

    bool for_the_terminal(engine::LogLevel level, const std::string& line) const {
        if (level == engine::LogLevel::Error || line.starts_with("Java: ")) return true;
        if (terminal == Terminal::Headless) return false;
        return level == engine::LogLevel::Warning || line.starts_with("Desktop: ") || line.starts_with("audio: ") ||
               line.starts_with("Screenshot: ");
    }

    void write(engine::LogLevel level, const std::string& line) {
        std::lock_guard lock(mutex);
        if (file.is_open()) file << '[' << engine::to_string(level) << "] " << line << '\n' << std::flush;
        if (!for_the_terminal(level, line)) return;
        // The start's lines and the services library's choice read as plain sentences; faults name their level.
        if (level == engine::LogLevel::Info || (level == engine::LogLevel::Warning && line.starts_with("Java: ")))
            std::fprintf(stderr, "%s\n", line.c_str());
        else
            std::fprintf(stderr, "[%s] %s\n", engine::to_string(level), line.c_str());
    }
};

RunLog::RunLog(Terminal terminal, const std::filesystem::path& file) : m_sink(std::make_shared<Sink>()) {
    m_sink->terminal = terminal;
    if (!file.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        m_sink->file.open(file, std::ios::trunc);
        if (m_sink->file)
            std::fprintf(stderr, "Log: %s and the log window (the menu key)\n", file.c_str());
        else
            std::fprintf(stderr, "[warning] cannot write the log file %s\n", file.c_str());
    }
    engine::log::set_echo(false);
    // The sink is shared: a line being written on another thread may still reach it after unsubscribe.
    m_id = engine::log::subscribe(
        [sink = m_sink](engine::LogLevel level, const std::string& line) { sink->write(level, line); });
}

RunLog::~RunLog() {
    engine::log::unsubscribe(m_id);
    engine::log::set_echo(true);
}
