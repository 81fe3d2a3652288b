// The debug log: information, warning and error lines, printed to stderr and handed to subscribers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

using LogSubscriber = std::function<void(LogLevel, const std::string&)>;

namespace log {

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

// Returns an id for unsubscribe(). Subscribers run on the thread that wrote the line.
int subscribe(LogSubscriber subscriber);
void unsubscribe(int id);

// When false, lines reach subscribers only (tests and the autoplayer keep stderr clean).
void set_echo(bool echo);

}  // namespace log

const char* to_string(LogLevel level);

}  // namespace engine
