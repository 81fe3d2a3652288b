// Where the host shows a full-screen ad (the desktop window's card). The host calls Ads.onAdClosed when
// the player closes it.
package com.tumbleroo.services.ads;

public interface AdDisplay {
    void showInterstitial(String placement);
}
