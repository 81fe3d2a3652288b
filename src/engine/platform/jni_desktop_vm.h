// Starts the in-process Java VM of desktop and headless runs, with our own Java side on its class path.
// (On a phone the app's VM and activity are handed over instead; nothing here is built for it.)
#pragma once

#include <jni.h>

#include <filesystem>
#include <string>

namespace engine {

struct DesktopJava {
    JavaVM* vm = nullptr;
    jobject activity = nullptr;  // global: the com.tumbleroo.host.HostActivity hosting the game
    std::string version;         // the VM's "java.version", for the log
};

// The process's VM, started on first use on the calling thread, which stays attached. A process can
// start only one VM, so the first call's class path (jars joined by ':') holds for all later ones; the VM
// lives until the process ends. nullptr, with the reason in `error`, when it cannot start or our classes
// are missing.
const DesktopJava* start_desktop_java(const std::string& class_path, const std::string& package_name,
                                      std::string* error);

// Where our Java side is: tumbleroo-java.jar next to the executable or under ../share/tumbleroo, else the
// one this build made. Empty when none exists.
std::filesystem::path find_java_class_path();

}  // namespace engine
