// What the library tells the game about its own rewarded video, called on the library's thread.
package com.tumbleroo.services.ads;

public interface RewardedListener {
    void onRewarded();

    void onRewardedVideoAdFailedToLoad(String reason);

    void onRewardedVideoAdLoaded();

    void onVideoCloseWithOutRewarded();
}
