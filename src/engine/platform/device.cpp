// Device services on Linux: getifaddrs for reachability, posix_spawnp for the address opener.
#include "engine/platform/device.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#endif

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

// Answers whether a network is reachable, hands web and store addresses to an opener, starts
// programs and forwards quit requests to the current world. An address passes a filter, then goes
// to the installed opener or, when none is set, to the system one, which filters again, rewrites
// store addresses and starts a child process. The forced reachability and the installed opener
// share one mutex, which is released before the system is asked or an opener runs.
extern char** environ;

namespace engine {
namespace {

std::mutex g_mutex;
std::optional<NetworkReachability> g_forced_reachability;
AddressOpener g_opener;

#ifdef __EMSCRIPTEN__
// The page: the browser knows whether it is online.
NetworkReachability ask_system() {
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) ? NetworkReachability::ViaLocalArea
                                                            : NetworkReachability::NotReachable;
}
#else
// Stops at the first IPv4 or IPv6 entry that is up, running and not loopback. This shows that an
// interface is ready, not that a remote host answers. ViaCarrierData is never returned, so a
// mobile link also reads as ViaLocalArea.
NetworkReachability ask_system() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool found = false;
    for (ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
        // getifaddrs may list an interface without an address, and the family is read through this
        // pointer.
        if (it->ifa_addr == nullptr) continue;
        const int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = it->ifa_flags;
        found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable;
}
#endif

constexpr std::string_view k_store_prefix = "market://details?id=";
constexpr std::string_view k_store_web_prefix = "https://play.google.com/store/apps/details?id=";

// A package name as the store knows it: dot-separated parts of letters, digits and '_', each not starting
// with a digit.
bool is_package_name(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.back() == '.') return false;
    // True while the next character would begin a part. "a1.b" passes, "a..b" fails at the second
    // dot, and "a.1b" fails at the '1'.
    bool part_start = true;
    for (char c : name) {
        if (c == '.') {
            if (part_start) return false;
            part_start = true;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && !part_start)) return false;
        part_start = false;
    }
    return true;
}

bool acceptable_address(const std::string& address) {
    if (address.empty() || address.front() == '-') return false;
    // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be negative and
    // count as below 0x20.
    for (unsigned char c : address) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    const std::string_view a = address;
    // The store prefix settles the answer alone: an id such as "com.example.app&x=1" is refused at
    // the '&', as only a bare package name may follow.
    if (a.starts_with(k_store_prefix)) return is_package_name(a.substr(k_store_prefix.size()));
    return a.starts_with("https://") || a.starts_with("http://");
}

}  // namespace

NetworkReachability network_reachability() {
    {
        std::lock_guard lock(g_mutex);
        // Tests whether a value is set, not which one, so a forced NotReachable also wins over the
        // system.
        if (g_forced_reachability) return *g_forced_reachability;
    }
    return ask_system();
}

bool is_network_reachable() { return network_reachability() != NetworkReachability::NotReachable; }

void set_network_reachability(std::optional<NetworkReachability> forced) {
    std::lock_guard lock(g_mutex);
    g_forced_reachability = forced;
}

bool open_address(const std::string& address) {
    if (!acceptable_address(address)) {
        log::error(fmt::format("open address: refused \"{}\"", address));
        return false;
    }
    // Calling a copy outside the lock lets an opener call set_address_opener without deadlocking,
    // and keeps it alive if it is replaced during the call.
    AddressOpener opener;
    {
        std::lock_guard lock(g_mutex);
        opener = g_opener;
    }
    return opener ? opener(address) : open_with_system(address);
}

void set_address_opener(AddressOpener opener) {
    std::lock_guard lock(g_mutex);
    g_opener = std::move(opener);
}

std::shared_ptr<std::vector<std::string>> record_opened_addresses() {
    auto opened = std::make_shared<std::vector<std::string>>();
    set_address_opener([opened](const std::string& address) {
        opened->push_back(address);
        return true;
    });
    return opened;
}

std::string system_address(const std::string& address) {
    const std::string_view a = address;
    // Does not check the package name itself; open_with_system has done so before it calls this.
    if (a.starts_with(k_store_prefix)) return std::string(k_store_web_prefix) + address.substr(k_store_prefix.size());
    return address;
}

bool open_with_system(const std::string& address) {
    // Checked again because callers can come here without open_address. A refusal at this point is
    // not logged.
    if (!acceptable_address(address)) return false;
    return run_program("xdg-open", {system_address(address)}, false);
}

#ifdef __EMSCRIPTEN__
// A page starts no programs (its address opener is the browser's new tab).
bool run_program(const std::string& program, const std::vector<std::string>&, bool) {
    log::error(fmt::format("could not start {}: a page starts no programs", program));
    return false;
}
#else
bool run_program(const std::string& program, const std::vector<std::string>& arguments, bool wait_for_exit) {
    // argv needs writable strings, so the const inputs are copied. The list must be complete
    // before pointers are taken from it, since a later reallocation would leave them dangling.
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        log::error(fmt::format("could not start {}: {}", program, std::strerror(rc)));
        return false;
    }
    // Returns the wait status, or -1 when the child could not be waited for.
    auto reap = [pid] {
        int status = 0;
        // A signal can interrupt the wait with EINTR, and the child is then still to be reaped, so
        // the wait is repeated.
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        return status;
    };
    if (!wait_for_exit) {
        // A program that starts and then fails (an opener with no browser to hand over to) says so in the log.
        std::thread([reap, program] {
            // Without this wait the finished child would remain a zombie. The thread can outlive
            // the call, hence the captures by value.
            const int status = reap();
            if (status != 0)
                log::error(fmt::format("{} ended with status {}: it did not do what was asked", program,
                                       WIFEXITED(status) ? WEXITSTATUS(status) : status));
        }).detach();
        return true;
    }
    const int status = reap();
    // -1 is ruled out first because it is not a wait status. The macros are needed as the status
    // is packed: on Linux, exit code 1 arrives as 256. A child ended by a signal counts as
    // failure.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

void request_quit() {
    if (World* world = World::find_current()) world->request_quit();
}
bool quit_requested() {
    const World* world = World::find_current();
    return world && world->quit_requested();
}
void clear_quit_request() {
    if (World* world = World::find_current()) world->clear_quit_request();
}

}  // namespace engine
