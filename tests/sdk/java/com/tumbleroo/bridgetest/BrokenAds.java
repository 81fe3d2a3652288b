// An ads class whose every request fails on the Java side, as a broken services library would.
package com.tumbleroo.bridgetest;

public final class BrokenAds {
    private BrokenAds() {}

    public static void setAdListener(Object listener) {}

    public static void loadAds(String placement, Object activity) {
        throw new IllegalStateException("ad network down");
    }
}
