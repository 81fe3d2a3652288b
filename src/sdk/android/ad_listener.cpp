// The Java interface proxy for interstitial outcomes.
#include "sdk/android/ad_listener.h"

#include <array>

#include <fmt/format.h>

#include "engine/io/log.h"
#include "sdk/android/utils.h"

namespace SDK::Android {
namespace {

// The library's texts arrive as Java strings; a Java null reads as "". False for any other shape.
bool read_texts(const std::vector<engine::JavaValue>& args, std::size_t count, std::array<std::string, 2>& out) {
    // The count must match exactly, and no caller may ask for more than 2, the size of out.
    if (args.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        // Skipping a null leaves its slot untouched, so it reads as "" only because invoke passes
        // a freshly built array.
        if (args[i].is_null()) continue;
        const auto* text = args[i].get_if<std::string>();
        if (!text) return false;
        out[i] = *text;
    }
    return true;
}

}  // namespace

// The proxy shares ownership of the link, which therefore stays valid for late calls even after
// the client has gone.
AdListener::AdListener(std::shared_ptr<ListenerLink<Common::IAdListener>> listener)
    : engine::JavaProxy(Utils::AdsListenerClassName()), listener(std::move(listener)) {}

// A call must match by name and by argument shape. "onError" with one text fails read_texts,
// matches no later name and ends in the warning.
engine::JavaValue AdListener::invoke(std::string_view method, const std::vector<engine::JavaValue>& args) {
    std::array<std::string, 2> texts;
    if (method == "onLoaded" && read_texts(args, 1, texts)) {
        // The lambda holds texts by reference, so it must run before invoke returns.
        listener->forward([&](Common::IAdListener& l) { l.onLoaded(texts[0]); });
    } else if (method == "onError" && read_texts(args, 2, texts)) {
        listener->forward([&](Common::IAdListener& l) { l.onError(texts[0], texts[1]); });
    } else if (method == "onDismissed" && read_texts(args, 1, texts)) {
        listener->forward([&](Common::IAdListener& l) { l.onDismissed(texts[0]); });
    } else {
        engine::log::warning(fmt::format("AdListener: ignored call {}({})", method, engine::describe_args(args)));
    }
    return {};
}

}  // namespace SDK::Android
