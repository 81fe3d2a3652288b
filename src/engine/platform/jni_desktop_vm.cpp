// The in-process Java VM of desktop and headless runs.
#include "engine/platform/jni_desktop_vm.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace engine {
namespace {

constexpr const char* k_jar_name = "tumbleroo-java.jar";

std::string pending_exception(JNIEnv* env) {
    if (!env->ExceptionCheck()) return "no exception";
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    jclass object = env->FindClass("java/lang/Object");
    jmethodID to_string = env->GetMethodID(object, "toString", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env->CallObjectMethod(thrown, to_string));
    if (env->ExceptionCheck() || !text) {
        env->ExceptionClear();
        return "an exception that cannot describe itself";
    }
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string out = chars ? chars : "";
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

std::string read_version(JNIEnv* env) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID get = system ? env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;") : nullptr;
    if (!get) {
        env->ExceptionClear();
        return "?";
    }
    jstring key = env->NewStringUTF("java.version");
    auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, get, key));
    if (env->ExceptionCheck() || !value) {
        env->ExceptionClear();
        return "?";
    }
    const char* chars = env->GetStringUTFChars(value, nullptr);
    std::string out = chars ? chars : "?";
    env->ReleaseStringUTFChars(value, chars);
    return out;
}

// The hosting activity: a new HostActivity, also published as HostActivity.currentActivity.
jobject make_activity(JNIEnv* env, const std::string& package_name, std::string* error) {
    jclass cls = env->FindClass("com/tumbleroo/host/HostActivity");
    jmethodID make = cls ? env->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V") : nullptr;
    jfieldID current = make ? env->GetStaticFieldID(cls, "currentActivity", "Lcom/tumbleroo/host/HostActivity;") : nullptr;
    if (!current) {
        *error = "our Java side is not on the class path: " + pending_exception(env);
        return nullptr;
    }
    jstring name = env->NewStringUTF(package_name.c_str());
    jobject activity = env->NewObject(cls, make, name);
    if (!activity) {
        *error = "the host activity cannot be made: " + pending_exception(env);
        return nullptr;
    }
    env->SetStaticObjectField(cls, current, activity);
    jobject global = env->NewGlobalRef(activity);
    env->DeleteLocalRef(activity);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(cls);
    return global;
}

using CreateJavaVm = jint (*)(JavaVM**, void**, void*);

// The JDK's libjvm, loaded when a VM is first wanted (not linked: the game starts without a JDK, and runs
// that never start the VM skip loading it): under $JAVA_HOME, else the one this build was made against,
// else Debian's default JDK.
std::vector<std::string> libjvm_candidates() {
    std::vector<std::string> candidates;
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) candidates.push_back(std::string(home) + "/lib/server/libjvm.so");
#ifdef TUMBLEROO_BUILD_LIBJVM
    candidates.emplace_back(TUMBLEROO_BUILD_LIBJVM);
#endif
    candidates.emplace_back("/usr/lib/jvm/default-java/lib/server/libjvm.so");
    return candidates;
}

// JNI_CreateJavaVM of the first libjvm that loads, and that library's path in `loaded`.
CreateJavaVm load_libjvm(std::string* loaded, std::string* error) {
    const std::vector<std::string> candidates = libjvm_candidates();
    std::string tried;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string& path = candidates[i];
        if (std::find(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(i), path) !=
            candidates.begin() + static_cast<std::ptrdiff_t>(i))
            continue;  // tried already
        if (void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
            if (auto create = reinterpret_cast<CreateJavaVm>(dlsym(lib, "JNI_CreateJavaVM"))) {
                *loaded = path;
                return create;
            }
            tried += (tried.empty() ? "" : ", ") + path + " has no JNI_CreateJavaVM";
            continue;
        }
        tried += (tried.empty() ? "" : ", ") + path;
    }
    *error = "no libjvm (tried " + tried + ")";
    return nullptr;
}

// "<real path> <size> <modification time in seconds>", as the build's stamp of the class-data archive
// writes it; empty when the file is not there.
std::string identity_of(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    struct stat status {};
    if (ec || ::stat(real.c_str(), &status) != 0) return {};
    return fmt::format("{} {} {}", real.string(), static_cast<long long>(status.st_size),
                       static_cast<long long>(status.st_mtime));
}

// Lean by measurement (headless song 0, whole process, 2026-12-26): the interpreter alone (our Java side runs
// little; -Xint ended runs no later than the client compiler did and 2 MB smaller), small code cache, thread
// stacks and heap limit, no performance-data file. G1 on one thread of each kind rather than the serial
// collector: only G1 maps the class-data archive's heap objects, the module graph among them, which spares
// the VM its module system's start (about 12 ms). The archive is mapped where it was laid out, not relocated:
// relocating touched and wrote every page of it at start (10 ms, 1 MB; the archive's addresses are then the
// same in every process). Class-data sharing stays on: without it start-up costs about 120 ms more for 3 MB
// less. The first 16 MB of heap cost nothing until used (a 2 MB start changed no figure but collected often).
constexpr const char* k_lean_options[] = {
    "-Xint",           "-XX:ReservedCodeCacheSize=16m", "-Xss512k",
    "-Xms16m",         "-Xmx64m",                       "-XX:-UsePerfData",
    "-XX:+UseG1GC",    "-XX:ParallelGCThreads=1",       "-XX:ConcGCThreads=1",
    "-XX:+UnlockDiagnosticVMOptions", "-XX:ArchiveRelocationMode=0",
};

std::mutex g_start_mutex;
std::atomic<bool> g_settled{false};

}  // namespace

void start_desktop_java_in_background(const std::string& class_path, const std::string& package_name) {
    std::thread([class_path, package_name] {
        std::string ignored;  // start_desktop_java keeps the reason for whoever asks next
        const DesktopJava* java = start_desktop_java(class_path, package_name, &ignored);
        // This thread ends: the VM must not keep it, if it made the VM (the game's threads attach on their
        // first call).
        JNIEnv* env = nullptr;
        if (java && java->vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) java->vm->DetachCurrentThread();
    }).detach();
}

const DesktopJava* start_desktop_java(const std::string& class_path, const std::string& package_name,
                                      std::string* error) {
    static DesktopJava java;
    static std::string failure;
    std::lock_guard lock(g_start_mutex);
    // Every way out of here leaves a started VM or a reason.
    struct Settle {
        ~Settle() { g_settled = true; }
    } settle;
    if (java.vm) return &java;
    if (!failure.empty()) {
        if (error) *error = failure;
        return nullptr;
    }
    std::string missing = class_path.empty() ? k_jar_name : "";
    for (std::size_t start = 0; start < class_path.size();) {
        std::size_t end = std::min(class_path.find(':', start), class_path.size());
        std::error_code ec;
        if (std::string entry = class_path.substr(start, end - start); !std::filesystem::exists(entry, ec)) missing = entry;
        start = end + 1;
    }
    if (!missing.empty()) {
        failure = fmt::format("our Java side is missing (no {})", missing);
        if (error) *error = failure;
        return nullptr;
    }
    std::string class_path_option = "-Djava.class.path=" + class_path;
    std::vector<JavaVMOption> options = {
        {const_cast<char*>(class_path_option.c_str()), nullptr},
        // The game keeps SIGINT and SIGTERM (closing saves the record): the VM must not take them.
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-Djava.awt.headless=true"), nullptr},
    };
    for (const char* option : k_lean_options) options.push_back({const_cast<char*>(option), nullptr});
    // Extra options after ours (measuring other settings): TUMBLEROO_JAVA_OPTIONS, split at spaces.
    std::vector<std::string> extra;
    if (const char* text = std::getenv("TUMBLEROO_JAVA_OPTIONS")) {
        std::string_view rest = text;
        while (!rest.empty()) {
            std::size_t end = std::min(rest.find(' '), rest.size());
            if (end > 0) extra.emplace_back(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
    for (std::string& option : extra) options.push_back({option.data(), nullptr});
    std::string libjvm;
    CreateJavaVm create = load_libjvm(&libjvm, &failure);
    if (!create) {
        if (error) *error = failure;
        return nullptr;
    }
    const ClassDataArchive archive = find_class_data_archive(class_path, libjvm);
    std::string archive_option = "-XX:SharedArchiveFile=" + archive.file.string();
    if (!archive.file.empty()) options.insert(options.begin() + 1, {archive_option.data(), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint status = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (status != JNI_OK) {
        failure = fmt::format("the Java VM did not start (JNI error {})", status);
        if (error) *error = failure;
        return nullptr;
    }
    std::string reason;
    jobject activity = make_activity(env, package_name, &reason);
    if (!activity) {
        // The VM stays (a process cannot start another), but without our classes it is of no use.
        failure = reason;
        if (error) *error = failure;
        return nullptr;
    }
    java.version = read_version(env);
    java.archive = archive.file;
    java.archive_unused = archive.unused;
    java.activity = activity;
    java.vm = vm;
    return &java;
}

bool desktop_java_settled() { return g_settled; }

ClassDataArchive find_class_data_archive(const std::string& class_path, const std::filesystem::path& libjvm) {
    const std::filesystem::path jar = class_path.substr(0, class_path.find(':'));
    const std::filesystem::path archive = std::filesystem::path(jar).replace_extension(".jsa");
    std::error_code ec;
    if (!std::filesystem::exists(archive, ec)) return {{}, fmt::format("no class-data archive {}", archive.string())};
    std::ifstream in(archive.string() + ".stamp");
    std::string jar_then;
    std::string libjvm_then;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("jar ", 0) == 0) jar_then = line.substr(4);
        if (line.rfind("libjvm ", 0) == 0) libjvm_then = line.substr(7);
    }
    if (jar_then.empty() || libjvm_then.empty())
        return {{}, fmt::format("the class-data archive {} has no readable stamp", archive.string())};
    if (jar_then != identity_of(jar))
        return {{}, fmt::format("the class-data archive {} was made for another build of {}", archive.string(), jar.string())};
    if (libjvm_then != identity_of(libjvm))
        return {{}, fmt::format("the class-data archive {} was made by another Java VM ({})", archive.string(),
                                libjvm_then.substr(0, libjvm_then.find(' ')))};
    return {archive, {}};
}

bool libjvm_found() {
    std::error_code ec;
    for (const std::string& path : libjvm_candidates())
        if (std::filesystem::exists(path, ec)) return true;
    return false;
}

std::filesystem::path find_java_class_path() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const auto& candidate : {exe.parent_path() / k_jar_name, exe.parent_path() / "../share/tumbleroo" / k_jar_name}) {
            if (std::filesystem::exists(candidate, ec)) return candidate.lexically_normal();
        }
    }
#ifdef TUMBLEROO_BUILD_JAVA_JAR
    if (std::filesystem::exists(TUMBLEROO_BUILD_JAVA_JAR, ec)) return TUMBLEROO_BUILD_JAVA_JAR;
#endif
    return {};
}

}  // namespace engine
