// A plain Java object the tests keep handles on.
package com.tumbleroo.bridgetest;

public final class Holder {
    private final String value;

    public Holder(String value) {
        this.value = value;
    }

    public String value() {
        return value;
    }

    public String join(String other, int times) {
        return value + ":" + other + ":" + times;
    }
}
