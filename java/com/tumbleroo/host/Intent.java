// The launch data of the desktop host: named text extras, as a launch from a notification carries.
package com.tumbleroo.host;

import java.util.HashMap;
import java.util.Map;

public final class Intent {
    private final Map<String, String> extras = new HashMap<>();

    public synchronized boolean hasExtra(String name) {
        return extras.containsKey(name);
    }

    public synchronized String getStringExtra(String name) {
        return extras.get(name);
    }

    public synchronized void removeExtra(String name) {
        extras.remove(name);
    }

    public synchronized Intent putExtra(String name, String value) {
        extras.put(name, value);
        return this;
    }
}
