// Device services: network reachability, opening a web or store address, and the quit request.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrierData, ViaLocalArea };

// The forced value when one is set, else ViaLocalArea while a non-loopback network interface is up and has an
// address, else NotReachable. Cheap enough to ask on a button press; do not ask every frame.
NetworkReachability network_reachability();
bool is_network_reachable();

// Tests and the headless backend force an answer; std::nullopt returns to asking the system.
void set_network_reachability(std::optional<NetworkReachability> forced);

// Receives the address exactly as the game gave it; returns whether an opener was started.
using AddressOpener = std::function<bool(const std::string& address)>;

// Opens a web page or store page with the current opener. Only the schemes the game uses pass: "http://",
// "https://" and the store's "market://details?id=<package name>". Refuses (logs, returns false) anything else,
// addresses with control characters, and addresses starting with '-', which an opener would read as an option.
bool open_address(const std::string& address);

// Replaces the opener; nullptr returns to the system opener (xdg-open, see open_with_system).
void set_address_opener(AddressOpener opener);

// Installs an opener that only records, for tests and the headless run. The returned list (shared with the
// opener, main loop only) grows with every address opened until another opener is set.
std::shared_ptr<std::vector<std::string>> record_opened_addresses();

// The system opener: starts `xdg-open` with system_address(address) as its one argument, without waiting.
bool open_with_system(const std::string& address);
// What a desktop opens for an address: a store address becomes the store's web page
// ("https://play.google.com/store/apps/details?id=<package name>"); web addresses stay as they are.
std::string system_address(const std::string& address);

// Starts `program` (searched in PATH) with `arguments`, each passed as one argument: there is no shell, so
// spaces, quotes and ';' reach the program untouched. With wait_for_exit, returns whether it exited with 0;
// otherwise returns whether it started, and a helper thread reaps it.
bool run_program(const std::string& program, const std::vector<std::string>& arguments, bool wait_for_exit);

// The game asks to end the app: the current world's quit flag, which the frame loop sees after the current
// frame. Without a world there is nothing to quit and nothing is remembered.
void request_quit();
bool quit_requested();
void clear_quit_request();

}  // namespace engine
