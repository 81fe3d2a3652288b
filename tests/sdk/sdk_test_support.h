// Shared helpers of the services bridge tests: log capture and a settings guard.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/io/log.h"
#include "sdk/sdk_settings.h"

namespace sdk_test {

// Collects every log line written while it lives, from any thread.
class LogCapture {
public:
    LogCapture()
        : m_id(engine::log::subscribe([this](engine::LogLevel level, const std::string& line) {
              std::lock_guard lock(m_mutex);
              m_lines.push_back(line);
              if (level == engine::LogLevel::Error) m_errors.push_back(line);
          })) {}
    ~LogCapture() { engine::log::unsubscribe(m_id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::vector<std::string> errors() const {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
        m_errors.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_errors;
    int m_id;
};

// Chooses the factory's clients for one test and puts the earlier settings back.
class SettingsGuard {
public:
    explicit SettingsGuard(SDK::ClientKind kind) : m_saved(SDK::settings()) { SDK::settings().client_kind = kind; }
    ~SettingsGuard() { SDK::settings() = m_saved; }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

private:
    SDK::SdkSettings m_saved;
};

}  // namespace sdk_test
