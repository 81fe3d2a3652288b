// The activity that hosts the game on the desktop: the handle the game passes to the services library,
// with the launch intent, the application context and the package name a phone's activity answers.
package com.tumbleroo.host;

public final class HostActivity {
    // The running game's activity, set by the native side when it starts the Java side.
    public static volatile HostActivity currentActivity;

    private final String packageName;
    private final Intent intent = new Intent();
    private final Context context;

    public HostActivity(String packageName) {
        this.packageName = packageName;
        this.context = new Context(packageName);
    }

    public String getPackageName() {
        return packageName;
    }

    public Intent getIntent() {
        return intent;
    }

    public Context getApplicationContext() {
        return context;
    }
}
