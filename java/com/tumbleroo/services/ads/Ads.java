// The services library's ads class: interstitials by placement ("" is the default interstitial). Loads
// answer a little later on the library's thread, succeeding or failing as configured; a shown ad reports
// its dismissal when the host's display closes it (at once when there is no display).
package com.tumbleroo.services.ads;

import com.tumbleroo.host.HostActivity;
import com.tumbleroo.services.Journal;
import com.tumbleroo.services.LibraryThread;
import com.tumbleroo.services.SDKNew;
import java.util.HashSet;
import java.util.Set;

public final class Ads {
    private static final String NAME = "Ads";

    private static volatile AdsListener listener;
    private static volatile AdDisplay display;
    private static volatile boolean adsEnabled = true;
    private static volatile long loadMillis = 400;
    private static volatile boolean answersLoads = true;
    private static final Set<String> loaded = new HashSet<>();
    // The exit ad is kept under a placement of its own, which the game never names.
    private static final String EXIT_AD = "\u0000exit";
    private static volatile String moreApps = "";
    private static volatile String ratingText = "";

    private Ads() {}

    // ---- the host's settings ----------------------------------------------------------------------

    // Whether loads succeed, and how long a load takes.
    public static void configure(boolean enabled, int millis) {
        adsEnabled = enabled;
        loadMillis = millis;
    }

    // Whether interstitial loads report back at all (a network that never answers).
    public static void configureAnswers(boolean answers) {
        answersLoads = answers;
    }

    public static void setDisplay(AdDisplay shower) {
        display = shower;
    }

    // The host's display closed the ad of `placement`.
    public static void onAdClosed(String placement) {
        AdsListener l = listener;
        LibraryThread.post(0, new Runnable() {
            @Override
            public void run() {
                if (l != null) l.onDismissed(placement);
            }
        });
    }

    static boolean adsEnabled() {
        return adsEnabled;
    }

    static long loadMillis() {
        return loadMillis;
    }

    static AdDisplay display() {
        return display;
    }

    public static boolean isLoaded(String placement) {
        synchronized (loaded) {
            return loaded.contains(placement);
        }
    }

    // Forgets loaded ads and the listener, back to the settings of a fresh start (tests).
    public static void reset() {
        synchronized (loaded) {
            loaded.clear();
        }
        SDKNew.reset();
        listener = null;
        display = null;
        adsEnabled = true;
        loadMillis = 400;
        answersLoads = true;
        moreApps = "";
        ratingText = "";
        RewardedActivity.reset();
    }

    // ---- interstitials ----------------------------------------------------------------------------

    public static void setAdListener(AdsListener l) {
        Journal.add(NAME, "setAdListener", l);
        listener = l;
    }

    public static void loadAds(String placement, HostActivity activity) {
        Journal.add(NAME, "loadAds", placement, activity);
        load(placement, false);
    }

    public static void loadAds(HostActivity activity) {
        Journal.add(NAME, "loadAds", activity);
        load("", false);
    }

    public static void loadAndShowAds(String placement, HostActivity activity) {
        Journal.add(NAME, "loadAndShowAds", placement, activity);
        load(placement, true);
    }

    public static void showAds(String placement, HostActivity activity) {
        Journal.add(NAME, "showAds", placement, activity);
        show(placement);
    }

    public static void showAds(HostActivity activity) {
        Journal.add(NAME, "showAds", activity);
        show("");
    }

    // ---- the rest of the ads class ----------------------------------------------------------------

    // The app's back key: the library would leave through its exit flow; the host decides.
    public static void onBackPress(HostActivity activity) {
        Journal.add(NAME, "onBackPress", activity);
    }

    public static void showTest(HostActivity activity, String text) {
        Journal.add(NAME, "showTest", activity, text);
    }

    public static void loadExitAds(HostActivity activity) {
        Journal.add(NAME, "loadExitAds", activity);
        loadExitAd();
    }

    // The library loads its exit ad by itself once started, and again when asked.
    public static void loadExitAd() {
        if (!adsEnabled) return;
        LibraryThread.post(loadMillis, new Runnable() {
            @Override
            public void run() {
                synchronized (loaded) {
                    loaded.add(EXIT_AD);
                }
            }
        });
    }

    // One show per load: the next back press quits.
    public static void showExitAds(HostActivity activity) {
        Journal.add(NAME, "showExitAds", activity);
        synchronized (loaded) {
            if (!loaded.remove(EXIT_AD)) return;
        }
        AdDisplay shower = display;
        if (shower != null) shower.showExitAd();
    }

    public static boolean isExitAdLoaded() {
        Journal.add(NAME, "isExitAdLoaded");
        return isLoaded(EXIT_AD);
    }

    public static String getMoreApp(HostActivity activity) {
        Journal.add(NAME, "getMoreApp", activity);
        return moreApps;
    }

    public static String getRatingDialog(HostActivity activity) {
        Journal.add(NAME, "getRatingDialog", activity);
        return ratingText;
    }

    public static void setDefaultAds(HostActivity activity, String param, String type, String idads, int first, int next,
                                     int freAds, int freBottomAds, int back, int color) {
        Journal.add(NAME, "setDefaultAds", activity, param, type, idads, first, next, freAds, freBottomAds, back, color);
    }

    public static void setDefaultAds(HostActivity activity, String type, String idads, int first, int next, int freAds,
                                     int freBottomAds, int back, int color) {
        Journal.add(NAME, "setDefaultAds", activity, type, idads, first, next, freAds, freBottomAds, back, color);
    }

    public static void showBanner(HostActivity activity, int position) {
        Journal.add(NAME, "showBanner", activity, position);
    }

    public static void hideBanner(HostActivity activity) {
        Journal.add(NAME, "hideBanner", activity);
    }

    // The texts the host gives the library to hand out: the more-apps list (JSON text, or null for none)
    // and the rating prompt ("" for none).
    public static void configureTexts(String moreAppsJson, String rating) {
        moreApps = moreAppsJson;
        ratingText = rating == null ? "" : rating;
    }

    private static void load(String placement, boolean showWhenLoaded) {
        AdsListener l = listener;
        boolean enabled = adsEnabled;
        if (!answersLoads) return;
        LibraryThread.post(loadMillis, new Runnable() {
            @Override
            public void run() {
                if (!enabled) {
                    if (l != null) l.onError(placement, "No fill: ads are off");
                    return;
                }
                synchronized (loaded) {
                    loaded.add(placement);
                }
                if (l != null) l.onLoaded(placement);
                if (showWhenLoaded) show(placement);
            }
        });
    }

    private static void show(String placement) {
        synchronized (loaded) {
            // One show per load, as the networks do; a show without a loaded ad is ignored.
            if (!loaded.remove(placement)) return;
        }
        AdDisplay shower = display;
        if (shower != null) {
            shower.showInterstitial(placement);
        } else {
            onAdClosed(placement);
        }
    }
}
