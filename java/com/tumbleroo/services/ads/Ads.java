// The services library's ads class: interstitials by placement ("" is the default interstitial). Loads
// answer a little later on the library's thread, succeeding or failing as configured; a shown ad reports
// its dismissal when the host's display closes it (at once when there is no display).
package com.tumbleroo.services.ads;

import com.tumbleroo.host.HostActivity;
import com.tumbleroo.services.Journal;
import com.tumbleroo.services.LibraryThread;
import java.util.HashSet;
import java.util.Set;

public final class Ads {
    private static final String NAME = "Ads";

    private static volatile AdsListener listener;
    private static volatile AdDisplay display;
    private static volatile boolean adsEnabled = true;
    private static volatile long loadMillis = 400;
    private static final Set<String> loaded = new HashSet<>();

    private Ads() {}

    // ---- the host's settings ----------------------------------------------------------------------

    // Whether loads succeed, and how long a load takes.
    public static void configure(boolean enabled, int millis) {
        adsEnabled = enabled;
        loadMillis = millis;
    }

    public static void setDisplay(AdDisplay shower) {
        display = shower;
    }

    // The host's display closed the ad of `placement`.
    public static void onAdClosed(String placement) {
        AdsListener l = listener;
        LibraryThread.post(0, () -> {
            if (l != null) l.onDismissed(placement);
        });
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
        listener = null;
        display = null;
        adsEnabled = true;
        loadMillis = 400;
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

    private static void load(String placement, boolean showWhenLoaded) {
        AdsListener l = listener;
        boolean enabled = adsEnabled;
        LibraryThread.post(loadMillis, () -> {
            if (!enabled) {
                if (l != null) l.onError(placement, "No fill: ads are off");
                return;
            }
            synchronized (loaded) {
                loaded.add(placement);
            }
            if (l != null) l.onLoaded(placement);
            if (showWhenLoaded) show(placement);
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
