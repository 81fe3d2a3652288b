// Where a run's log lines go: every line to the log window (which subscribes itself) and, in a window, to a
// log file; the terminal gets only what a player needs to see.
#pragma once

#include <filesystem>
#include <memory>

class RunLog {
public:
    // Headless: errors and the line naming the services library (the summary line is the output). Window:
    // besides those, warnings and the lines of the window's start (video driver, audio device).
    enum class Terminal { Headless, Window };

    // Takes the log's echo to stderr over while it lives; `file` (if not empty) is written anew with every line.
    explicit RunLog(Terminal terminal, const std::filesystem::path& file = {});
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    struct Sink;

private:
    int m_id = 0;
    std::shared_ptr<Sink> m_sink;
};
