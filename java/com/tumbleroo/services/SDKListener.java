// What the library tells the game when its start-up has finished, called on the library's thread.
package com.tumbleroo.services;

public interface SDKListener {
    void onFinish(int result, String text);
}
