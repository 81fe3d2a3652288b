// The services library's own thread: every callback to the game comes from here, as on a phone.
package com.tumbleroo.services;

import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

public final class LibraryThread {
    private static final ScheduledExecutorService EXECUTOR = Executors.newSingleThreadScheduledExecutor(task -> {
        Thread thread = new Thread(task, "services-library");
        thread.setDaemon(true);  // never keeps the process alive
        return thread;
    });

    private LibraryThread() {}

    // Runs `task` on the library's thread after `millis`. A failure inside it (the game's listener threw
    // into Java) is printed and the thread goes on with the next task.
    public static void post(long millis, Runnable task) {
        EXECUTOR.schedule(() -> {
            try {
                task.run();
            } catch (Throwable t) {
                System.err.println("services-library: callback failed: " + t);
            }
        }, Math.max(0, millis), TimeUnit.MILLISECONDS);
    }

    // Blocks until every task posted before this call has run (tests).
    public static void drain() throws InterruptedException {
        Object done = new Object();
        synchronized (done) {
            boolean[] ran = {false};
            post(0, () -> {
                synchronized (done) {
                    ran[0] = true;
                    done.notifyAll();
                }
            });
            while (!ran[0]) done.wait();
        }
    }
}
