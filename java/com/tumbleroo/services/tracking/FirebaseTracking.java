// The services library's analytics: events are kept in the journal (nothing leaves the machine).
package com.tumbleroo.services.tracking;

import com.tumbleroo.host.HostActivity;
import com.tumbleroo.services.Journal;

public final class FirebaseTracking {
    private static final String NAME = "FirebaseTracking";

    private FirebaseTracking() {}

    public static void initializeAppX(HostActivity activity, String s1, String s2, String s3, String s4, String s5) {
        Journal.add(NAME, "initializeAppX", activity, s1, s2, s3, s4, s5);
    }

    public static void logEvent(HostActivity activity, String name, String value) {
        Journal.add(NAME, "logEvent", activity, name, value);
    }
}
