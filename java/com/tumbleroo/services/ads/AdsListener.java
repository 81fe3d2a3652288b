// What the library tells the game about interstitials, called on the library's thread.
package com.tumbleroo.services.ads;

public interface AdsListener {
    void onLoaded(String placement);

    void onError(String placement, String error);

    void onDismissed(String placement);
}
