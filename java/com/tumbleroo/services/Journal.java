// Every call the library received, as one line each ("Ads.loadAds(\"start_app\", activity)"), so a run or a
// test can see exactly what the game sent across the bridge.
package com.tumbleroo.services;

import com.tumbleroo.bridge.NativeProxy;
import java.util.ArrayList;
import java.util.List;

public final class Journal {
    // Old lines go first once this many wait: a long run must not grow without bound.
    private static final int LIMIT = 4096;
    private static final List<String> LINES = new ArrayList<>();

    private Journal() {}

    public static void add(String className, String method, Object... args) {
        StringBuilder line = new StringBuilder(className).append('.').append(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(", ");
            line.append(describe(args[i]));
        }
        line.append(')');
        synchronized (LINES) {
            if (LINES.size() >= LIMIT) LINES.remove(0);
            LINES.add(line.toString());
        }
    }

    // The lines so far, oldest first, each ended by '\n'; the journal is empty afterwards.
    public static String take() {
        synchronized (LINES) {
            StringBuilder text = new StringBuilder();
            for (String line : LINES) text.append(line).append('\n');
            LINES.clear();
            return text.toString();
        }
    }

    static String describe(Object value) {
        if (value == null) return "null";
        if (value instanceof String) return "\"" + value + "\"";
        if (value instanceof Long) return value + "L";
        if (value instanceof Float) return value + "f";
        if (value instanceof Number || value instanceof Boolean) return value.toString();
        if (NativeProxy.isGameSide(value)) {
            Class<?>[] types = value.getClass().getInterfaces();
            return "proxy<" + (types.length > 0 ? types[0].getName() : "?") + ">";
        }
        String simple = value.getClass().getSimpleName();
        switch (simple) {
            case "HostActivity": return "activity";
            case "Context": return "context";
            case "Intent": return "intent";
            default: return "object<" + value.getClass().getName() + ">";
        }
    }
}
