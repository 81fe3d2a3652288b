// The services library's entry class: start-up (reported later, on the library's thread) and the app's
// pause and resume.
package com.tumbleroo.services;

import com.tumbleroo.host.HostActivity;
import com.tumbleroo.services.ads.Ads;

public final class SDKNew {
    private static final String NAME = "SDKNew";

    private static volatile long initMillis = 300;
    private static volatile boolean answers = true;

    private SDKNew() {}

    // How long start-up takes, and whether it ever reports (a library that stays silent).
    public static void configure(int millis, boolean reports) {
        initMillis = millis;
        answers = reports;
    }

    public static void start(HostActivity activity, int code, SDKListener listener) {
        Journal.add(NAME, "start", activity, code, listener);
        finish(listener);
    }

    public static void reset() {
        initMillis = 300;
        answers = true;
    }

    public static void init(int code, HostActivity activity, String flurryId, String firebaseAppId, String firebaseKey,
                            SDKListener listener) {
        // The key is a secret: the journal keeps only whether one was given.
        Journal.add(NAME, "init", code, activity, flurryId, firebaseAppId,
                    firebaseKey == null || firebaseKey.isEmpty() ? "" : "<key>", listener);
        finish(listener);
    }

    public static void initializeF(HostActivity activity) {
        Journal.add(NAME, "initializeF", activity);
    }

    public static void onPause() {
        Journal.add(NAME, "onPause");
    }

    public static void onResume() {
        Journal.add(NAME, "onResume");
    }

    // Reported after the call has returned (from the host's next frame on): the game subscribes to the
    // outcome only then. Once started, the library loads its exit ad.
    private static void finish(SDKListener listener) {
        if (!answers) return;
        LibraryThread.postAfterFrame(initMillis, new Runnable() {
            @Override
            public void run() {
                if (listener != null) listener.onFinish(1, "ready");
                Ads.loadExitAd();
            }
        });
    }
}
