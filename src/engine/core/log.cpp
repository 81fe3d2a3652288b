// The debug log: one mutex guards the subscriber list, since service callbacks may log from their own thread.
#include "engine/core/log.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, LogSubscriber> subscribers;
    int next_id = 1;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

const char* to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

namespace log {

void write(LogLevel level, std::string_view text) {
    std::string line(text);
    std::vector<LogSubscriber> targets;
    bool echo = false;
    {
        std::lock_guard lock(state().mutex);
        echo = state().echo;
        for (auto& [id, s] : state().subscribers) targets.push_back(s);
    }
    if (echo) std::fprintf(stderr, "[%s] %s\n", to_string(level), line.c_str());
    // Called outside the lock so a subscriber may log or unsubscribe.
    for (auto& s : targets) s(level, line);
}

void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }

int subscribe(LogSubscriber subscriber) {
    std::lock_guard lock(state().mutex);
    int id = state().next_id++;
    state().subscribers.emplace(id, std::move(subscriber));
    return id;
}

void unsubscribe(int id) {
    std::lock_guard lock(state().mutex);
    state().subscribers.erase(id);
}

void set_echo(bool echo) {
    std::lock_guard lock(state().mutex);
    state().echo = echo;
}

}  // namespace log
}  // namespace engine
