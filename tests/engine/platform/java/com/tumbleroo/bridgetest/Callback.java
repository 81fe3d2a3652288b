// An interface the tests implement on the game side.
package com.tumbleroo.bridgetest;

public interface Callback {
    String call(String text);

    int count(int n);
}
