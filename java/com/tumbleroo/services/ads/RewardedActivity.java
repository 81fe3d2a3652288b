// The services library's own rewarded video: loads answer a little later on the library's thread; a shown
// video plays on the host's display, which reports whether it was watched to the end.
package com.tumbleroo.services.ads;

import com.tumbleroo.host.HostActivity;
import com.tumbleroo.services.Journal;
import com.tumbleroo.services.LibraryThread;

public final class RewardedActivity {
    private static final String NAME = "RewardedActivity";

    private static volatile RewardedListener listener;
    private static volatile boolean loaded;

    private RewardedActivity() {}

    public static void setRewardedVideoListener(RewardedListener l) {
        Journal.add(NAME, "setRewardedVideoListener", l);
        listener = l;
    }

    public static String getRewardedAdsInfo(HostActivity activity) {
        Journal.add(NAME, "getRewardedAdsInfo", activity);
        return "";
    }

    public static void loadRewarded(HostActivity activity, String videoAdsId) {
        Journal.add(NAME, "loadRewarded", activity, videoAdsId);
        load(false);
    }

    public static void loadAndShowRewarded(HostActivity activity, String videoAdsId) {
        Journal.add(NAME, "loadAndShowRewarded", activity, videoAdsId);
        load(true);
    }

    public static void showRewarded(HostActivity activity) {
        Journal.add(NAME, "showRewarded", activity);
        show();
    }

    // The host's display closed the video: watched to the end, or closed before.
    public static void onVideoClosed(boolean finished) {
        RewardedListener l = listener;
        LibraryThread.post(0, new Runnable() {
            @Override
            public void run() {
                if (l == null) return;
                if (finished) {
                    l.onRewarded();
                } else {
                    l.onVideoCloseWithOutRewarded();
                }
            }
        });
    }

    public static void reset() {
        listener = null;
        loaded = false;
    }

    private static void load(boolean showWhenLoaded) {
        RewardedListener l = listener;
        boolean enabled = Ads.adsEnabled();
        LibraryThread.post(Ads.loadMillis(), new Runnable() {
            @Override
            public void run() {
                if (!enabled) {
                    if (l != null) l.onRewardedVideoAdFailedToLoad("No fill: ads are off");
                    return;
                }
                loaded = true;
                if (l != null) l.onRewardedVideoAdLoaded();
                if (showWhenLoaded) show();
            }
        });
    }

    private static void show() {
        if (!loaded) return;  // a show without a loaded video is ignored
        loaded = false;
        AdDisplay shower = Ads.display();
        if (shower != null) {
            shower.showRewardedVideo();
        } else {
            onVideoClosed(true);
        }
    }
}
