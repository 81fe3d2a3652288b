// Where the host shows a full-screen ad (the desktop window's card). The host calls Ads.onAdClosed when
// the player closes an interstitial, RewardedActivity.onVideoClosed when a video ends or is closed.
package com.tumbleroo.services.ads;

public interface AdDisplay {
    void showInterstitial(String placement);

    void showRewardedVideo();

    // The exit ad: nothing is reported when it closes.
    void showExitAd();
}
