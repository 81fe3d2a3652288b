// The Java interface proxy for the services library's rewarded videos.
#include "sdk/android/ad_rewarded_listener.h"

#include <fmt/format.h>

#include "engine/io/log.h"
#include "sdk/android/utils.h"

namespace SDK::Android {

// The link is shared with the client that made the proxy, so it exists for as long as either of
// them does.
AdRewardedListener::AdRewardedListener(std::shared_ptr<ListenerLink<Common::RAdListener>> listener)
    : engine::JavaProxy(Utils::RewardedListenerClassName()), listener(std::move(listener)) {}

// Each branch tests the argument count together with the name: "onRewarded" with one argument
// reaches no listener method and is logged with its arguments instead.
engine::JavaValue AdRewardedListener::invoke(std::string_view method, const std::vector<engine::JavaValue>& args) {
    using Common::RAdListener;
    if (args.empty() && method == "onRewarded") {
        listener->forward([](RAdListener& l) { l.onRewarded(); });
    } else if (args.empty() && method == "onRewardedVideoAdLoaded") {
        listener->forward([](RAdListener& l) { l.onRewardedVideoAdLoaded(); });
    } else if (args.empty() && method == "onVideoCloseWithOutRewarded") {
        listener->forward([](RAdListener& l) { l.onVideoCloseWithOutRewarded(); });
    } else if (method == "onRewardedVideoAdFailedToLoad" && args.size() == 1 &&
               (args[0].is_null() || args[0].get_if<std::string>())) {
        // The condition has already limited args to one element that is null or a string. The text
        // is a local that the lambda borrows, so it must be used before this branch ends.
        const std::string text = args[0].as_string();
        listener->forward([&](RAdListener& l) { l.onRewardedVideoAdFailedToLoad(text); });
    } else {
        engine::log::warning(
            fmt::format("AdRewardedListener: ignored call {}({})", method, engine::describe_args(args)));
    }
    return {};
}

}  // namespace SDK::Android
