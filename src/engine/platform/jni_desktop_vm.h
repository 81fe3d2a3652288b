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
    // Our class-data archive the VM maps (see find_class_data_archive); empty when it runs on its default
    // sharing, and then `archive_unused` says why, for the log.
    std::filesystem::path archive;
    std::string archive_unused;
};

// Our class-data archive of the Java side (made by the build beside the jar, <jar stem>.jsa): the classes
// a run loads, laid out ready to map. Usable only by the VM it was made with and only with the jar as it was
// (the VM would turn anything else down silently and start slower than without it), which its stamp
// (<archive>.stamp) records: the path, size and time of both. `file` when the stamp matches the first jar of
// `class_path` and `libjvm` as they are now, else empty with the reason in `unused`.
struct ClassDataArchive {
    std::filesystem::path file;
    std::string unused;
};
ClassDataArchive find_class_data_archive(const std::string& class_path, const std::filesystem::path& libjvm);

// The process's VM, started on first use on the calling thread, which stays attached (libjvm is loaded
// then, from $JAVA_HOME, the JDK of the build or Debian's default one). A process can
// start only one VM, so the first call's class path (jars joined by ':') holds for all later ones; the VM
// lives until the process ends. nullptr, with the reason in `error`, when it cannot start or our classes
// are missing.
const DesktopJava* start_desktop_java(const std::string& class_path, const std::string& package_name,
                                      std::string* error);

// Starts the process's VM on a thread of its own (the caller goes on at once); start_desktop_java then waits
// for it and answers with its result. The VM takes a fifth of a second or more to start: begun first thing, it
// starts while the window opens and the record loads.
void start_desktop_java_in_background(const std::string& class_path, const std::string& package_name);
// Whether the process's VM has started or failed to (start_desktop_java then answers at once).
bool desktop_java_settled();
// Whether a libjvm is there to load (a look at the files; nothing is loaded).
bool libjvm_found();

// Where our Java side is: tumbleroo-java.jar next to the executable or under ../share/tumbleroo, else the
// one this build made. Empty when none exists.
std::filesystem::path find_java_class_path();

}  // namespace engine
