// A game-side object behind one of our own interfaces, written out (see Forwarders): its calls go back
// into C++ by method name, as those of a java.lang.reflect.Proxy of the interface do.
package com.tumbleroo.bridge;

abstract class Forwarder {
    final long handle;
    private final String interfaceName;

    Forwarder(long handle, String interfaceName) {
        this.handle = handle;
        this.interfaceName = interfaceName;
    }

    final void call(String method, Object... args) {
        NativeProxy.forward(handle, method, args);
    }

    // Equal only to itself (Object's own), and named as a proxy is.
    @Override
    public final String toString() {
        return "proxy<" + interfaceName + ">";
    }
}
