// Static methods the bridge tests call: overloads to resolve, failures to catch, callbacks to make.
package com.tumbleroo.bridgetest;

public final class Probe {
    private Probe() {}

    public static String pick(int x) { return "int " + x; }
    public static String pick(long x) { return "long " + x; }
    public static String pick(float x) { return "float " + x; }
    public static String pick(double x) { return "double " + x; }
    public static String pick(boolean x) { return "boolean " + x; }
    public static String pick(String x) { return "String " + x; }
    public static String pick(int x, String y) { return "int,String " + x + " " + y; }
    public static String pick(Holder h) { return "Holder " + h.value(); }
    public static String pick(Callback c) { return "Callback " + (c == null ? "null" : c.call("?")); }

    public static String boxed(Integer x) { return "Integer " + x; }
    public static String number(Number x) { return "Number " + x.getClass().getSimpleName(); }
    public static String any(Object x) { return x == null ? "null" : x.getClass().getSimpleName(); }

    // Both fit a String: a call with one is ambiguous.
    public static String twice(String x) { return "String"; }
    public static String twice(CharSequence x) { return "CharSequence"; }

    public static String echo(String x) { return x; }
    public static long big() { return 1L << 40; }
    public static double half(double x) { return x / 2; }
    public static boolean not(boolean x) { return !x; }
    public static Holder make(String value) { return new Holder(value); }
    public static Integer nothing() { return null; }

    public static void fail(String message) {
        throw new IllegalStateException(message);
    }

    // A counter stepped once a call, and a step that breaks when told, for calls kept by their method ID.
    private static int ticks;
    private static boolean tickBreaks;
    public static void tick() {
        if (tickBreaks) throw new IllegalStateException("tick broke");
        ++ticks;
    }
    public static int ticks() { return ticks; }
    public static void breakTicks(boolean breaks) { tickBreaks = breaks; }

    public static String callListener(Callback c, String text) {
        return c.call(text);
    }

    public static int countListener(Callback c, int n) {
        return c.count(n);
    }

    // Calls the listener on a new Java thread and waits for it: the answer and the thread's name.
    public static String callFromThread(Callback c, String text) throws InterruptedException {
        String[] answer = new String[1];
        Thread thread = new Thread(() -> answer[0] = c.call(text), "probe-thread");
        thread.start();
        thread.join();
        return answer[0] + "@" + thread.getName();
    }

    // Calls every method of `interfaceName` on `listener` (an int argument is its place, a String "a<place>"),
    // in name order: what was called, "name(args);..."; ":jdk-proxy" is added when it is a java.lang.reflect.Proxy.
    public static String callEveryMethod(Object listener, String interfaceName) throws Exception {
        java.lang.reflect.Method[] methods = Class.forName(interfaceName).getMethods();
        java.util.Arrays.sort(methods, java.util.Comparator.comparing(java.lang.reflect.Method::getName));
        StringBuilder called = new StringBuilder();
        for (java.lang.reflect.Method m : methods) {
            Class<?>[] types = m.getParameterTypes();
            Object[] args = new Object[types.length];
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < types.length; ++i) {
                args[i] = types[i] == int.class ? (Object) i : "a" + i;
                text.append(i > 0 ? "," : "").append(args[i]);
            }
            m.invoke(listener, args);
            called.append(m.getName()).append('(').append(text).append(");");
        }
        if (java.lang.reflect.Proxy.isProxyClass(listener.getClass())) called.append(":jdk-proxy");
        return called.toString();
    }

    // Runs the collector until Java has let go of what nothing holds any more.
    public static void collect() throws InterruptedException {
        for (int i = 0; i < 3; ++i) {
            System.gc();
            Thread.sleep(20);
        }
    }
}
