// The Java objects standing for game-side objects behind a Java interface: their calls go back into C++.
package com.tumbleroo.bridge;

import java.lang.ref.Cleaner;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

public final class NativeProxy implements InvocationHandler {
    private static final Cleaner CLEANER = Cleaner.create();

    private final long handle;
    private final String interfaceName;

    private NativeProxy(long handle, String interfaceName) {
        this.handle = handle;
        this.interfaceName = interfaceName;
    }

    // A new Java object implementing `interfaceName` whose calls reach the game-side object behind
    // `handle`. When Java lets go of it, the handle is released (from the cleaner's thread).
    // Our own interfaces get their written-out class (Forwarders), any other a java.lang.reflect.Proxy.
    public static Object create(String interfaceName, long handle, ClassLoader loader) throws ClassNotFoundException {
        Class<?> type = Class.forName(interfaceName, true, loader);
        Object proxy = Forwarders.make(interfaceName, handle);
        if (proxy == null) proxy = Proxy.newProxyInstance(loader, new Class<?>[] {type}, new NativeProxy(handle, interfaceName));
        CLEANER.register(proxy, new Release(handle));
        return proxy;
    }

    // Makes the class of `interfaceName`'s objects before the first create() of it, which would spend most of
    // its time generating a proxy class (the VM keeps it per loader) or loading the written-out one.
    public static void prepare(String interfaceName, ClassLoader loader) throws ClassNotFoundException {
        Class<?> type = Class.forName(interfaceName, true, loader);
        if (Forwarders.make(interfaceName, 0) == null)
            Proxy.newProxyInstance(loader, new Class<?>[] {type}, new NativeProxy(0, interfaceName));
    }

    // Whether `object` was made by create(): a game-side object behind the interface it implements.
    public static boolean isGameSide(Object object) {
        return object instanceof Forwarder || (object != null && Proxy.isProxyClass(object.getClass()));
    }

    // The handle of a Java object made by create(), or 0 for any other object.
    public static long handleOf(Object object) {
        if (object instanceof Forwarder) return ((Forwarder) object).handle;
        if (object == null || !Proxy.isProxyClass(object.getClass())) return 0;
        InvocationHandler handler = Proxy.getInvocationHandler(object);
        return handler instanceof NativeProxy ? ((NativeProxy) handler).handle : 0;
    }

    @Override
    public Object invoke(Object proxy, Method method, Object[] args) {
        // Object's own methods stay on this side: a proxy is equal only to itself.
        if (method.getDeclaringClass() == Object.class) {
            switch (method.getName()) {
                case "equals": return proxy == args[0];
                case "hashCode": return System.identityHashCode(proxy);
                default: return "proxy<" + interfaceName + ">";
            }
        }
        Object result = invoke(handle, method.getName(), args == null ? new Object[0] : args);
        return fitReturn(method.getReturnType(), result);
    }

    // A primitive result the game side left null (or gave in another width) reads as its zero, never as an
    // exception in the caller.
    private static Object fitReturn(Class<?> type, Object result) {
        if (!type.isPrimitive() || type == void.class) return type == void.class ? null : result;
        if (type == boolean.class) return result instanceof Boolean ? result : Boolean.FALSE;
        Number n = result instanceof Number ? (Number) result : 0;
        if (type == int.class) return n.intValue();
        if (type == long.class) return n.longValue();
        if (type == float.class) return n.floatValue();
        if (type == double.class) return n.doubleValue();
        if (type == short.class) return n.shortValue();
        if (type == byte.class) return n.byteValue();
        if (type == char.class) return (char) n.intValue();
        return result;
    }

    // Lets go of a handle once its proxy is gone (a plain class: see LibraryThread).
    private static final class Release implements Runnable {
        private final long handle;

        Release(long handle) {
            this.handle = handle;
        }

        @Override
        public void run() {
            release(handle);
        }
    }

    // A written-out object's call (its result is dropped: every such method returns nothing).
    static void forward(long handle, String method, Object[] args) {
        invoke(handle, method, args);
    }

    private static native Object invoke(long handle, String method, Object[] args);

    private static native void release(long handle);
}
