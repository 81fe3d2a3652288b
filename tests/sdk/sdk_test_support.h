// Shared helpers of the services bridge tests: log capture and a settings guard.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/io/log.h"
#include "engine/platform/device.h"
#include "engine/platform/recording_java_bridge.h"
#include "sdk/constant_sdk.h"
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

// The shared services control on a recording bridge whose activity reports `package`, and the addresses the
// game opens, recorded instead of opened. Puts everything back when it goes.
class StorePageProbe {
public:
    explicit StorePageProbe(std::string package = "com.tumbleroo.test") : package_name(std::move(package)) {
        bridge.set_result(engine::RecordingJavaBridge::k_activity_class, "getPackageName", package_name);
        ConstantSdk::sdkControl = std::make_shared<SDK::Api::SDKControl>();
        opened = engine::record_opened_addresses();
    }
    ~StorePageProbe() {
        engine::set_address_opener(nullptr);
        ConstantSdk::reset();
    }
    StorePageProbe(const StorePageProbe&) = delete;
    StorePageProbe& operator=(const StorePageProbe&) = delete;

    // How often the store page of `package_name` was opened.
    int store_pages() const {
        int n = 0;
        for (const auto& a : *opened) n += a == "market://details?id=" + package_name;
        return n;
    }

    std::string package_name;
    SettingsGuard settings{SDK::ClientKind::Android};
    engine::RecordingJavaBridge bridge;
    engine::ScopedJavaBridge scoped{bridge};
    std::shared_ptr<std::vector<std::string>> opened;
};

}  // namespace sdk_test

