// The application context of the desktop host: what the notification plugin schedules against.
package com.tumbleroo.host;

public final class Context {
    private final String packageName;

    Context(String packageName) {
        this.packageName = packageName;
    }

    public String getPackageName() {
        return packageName;
    }
}
