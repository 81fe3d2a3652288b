// Our own listener interfaces implemented for the game side by classes written out here: what
// java.lang.reflect.Proxy would make of them at run time, without its class generator's first use (15 to
// 25 ms of the VM's start before the game's first service call). Any other interface still becomes a Proxy.
package com.tumbleroo.bridge;

import com.tumbleroo.services.SDKListener;
import com.tumbleroo.services.ads.AdDisplay;
import com.tumbleroo.services.ads.AdsListener;
import com.tumbleroo.services.ads.RewardedListener;

final class Forwarders {
    private Forwarders() {}

    // The object for `interfaceName` whose calls reach `handle`; null when none is written out for it.
    static Forwarder make(String interfaceName, long handle) {
        switch (interfaceName) {
            case "com.tumbleroo.services.SDKListener": return new SdkCalls(handle, interfaceName);
            case "com.tumbleroo.services.ads.AdsListener": return new AdsCalls(handle, interfaceName);
            case "com.tumbleroo.services.ads.RewardedListener": return new RewardedCalls(handle, interfaceName);
            case "com.tumbleroo.services.ads.AdDisplay": return new DisplayCalls(handle, interfaceName);
            default: return null;
        }
    }

    private static final class SdkCalls extends Forwarder implements SDKListener {
        SdkCalls(long handle, String name) {
            super(handle, name);
        }

        @Override
        public void onFinish(int result, String text) {
            call("onFinish", result, text);
        }
    }

    private static final class AdsCalls extends Forwarder implements AdsListener {
        AdsCalls(long handle, String name) {
            super(handle, name);
        }

        @Override
        public void onLoaded(String placement) {
            call("onLoaded", placement);
        }

        @Override
        public void onError(String placement, String error) {
            call("onError", placement, error);
        }

        @Override
        public void onDismissed(String placement) {
            call("onDismissed", placement);
        }
    }

    private static final class RewardedCalls extends Forwarder implements RewardedListener {
        RewardedCalls(long handle, String name) {
            super(handle, name);
        }

        @Override
        public void onRewarded() {
            call("onRewarded");
        }

        @Override
        public void onRewardedVideoAdFailedToLoad(String reason) {
            call("onRewardedVideoAdFailedToLoad", reason);
        }

        @Override
        public void onRewardedVideoAdLoaded() {
            call("onRewardedVideoAdLoaded");
        }

        @Override
        public void onVideoCloseWithOutRewarded() {
            call("onVideoCloseWithOutRewarded");
        }
    }

    private static final class DisplayCalls extends Forwarder implements AdDisplay {
        DisplayCalls(long handle, String name) {
            super(handle, name);
        }

        @Override
        public void showInterstitial(String placement) {
            call("showInterstitial", placement);
        }

        @Override
        public void showRewardedVideo() {
            call("showRewardedVideo");
        }

        @Override
        public void showExitAd() {
            call("showExitAd");
        }
    }
}
