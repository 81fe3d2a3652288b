// The services library's own thread: every callback to the game comes from here, as on a phone.
package com.tumbleroo.services;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ScheduledThreadPoolExecutor;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;

public final class LibraryThread {
    // Plain classes, not lambdas: the VM's first lambda costs the game's first service call tens of
    // milliseconds of bootstrapping.
    private static final ScheduledThreadPoolExecutor EXECUTOR = new ScheduledThreadPoolExecutor(1, new ThreadFactory() {
        @Override
        public Thread newThread(Runnable task) {
            Thread thread = new Thread(task, "services-library");
            thread.setDaemon(true);  // never keeps the process alive
            return thread;
        }
    });

    // Answers that must wait for the host's next frame (start-up reports: the game subscribes only after
    // the call that asked has returned). Without a host that reports frames they go at once.
    private static final List<Runnable> nextFrame = new ArrayList<>();
    // Tasks posted and not yet finished (a task that posts another counts it before it ends).
    private static final AtomicInteger pending = new AtomicInteger();
    private static volatile boolean framed;

    private LibraryThread() {}

    public static void setFramed(boolean hostReportsFrames) {
        framed = hostReportsFrames;
    }

    // Posts `task` after `millis`, counted from the host's next frame when the host reports frames.
    public static void postAfterFrame(long millis, Runnable task) {
        if (!framed) {
            post(millis, task);
            return;
        }
        synchronized (nextFrame) {
            nextFrame.add(new Runnable() {
                @Override
                public void run() {
                    post(millis, task);
                }
            });
        }
    }

    // The host started a frame: what waited for it is posted now.
    public static void frameStarted() {
        List<Runnable> due;
        synchronized (nextFrame) {
            due = new ArrayList<>(nextFrame);
            nextFrame.clear();
        }
        for (Runnable r : due) r.run();
    }

    // Blocks until the library's thread has nothing waiting or running. With zero delays everything asked
    // before has been answered (the headless run's frames wait for it, so every run is the same).
    // Cheap when there is nothing to wait for: the headless run asks every frame.
    public static void settle() throws InterruptedException {
        while (pending.get() > 0) drain();
    }

    // Runs `task` on the library's thread after `millis`. A failure inside it (the game's listener threw
    // into Java) is printed and the thread goes on with the next task.
    public static void post(long millis, Runnable task) {
        pending.incrementAndGet();
        EXECUTOR.schedule(new Runnable() {
            @Override
            public void run() {
                try {
                    task.run();
                } catch (Throwable t) {
                    System.err.println("services-library: callback failed: " + t);
                } finally {
                    pending.decrementAndGet();
                }
            }
        }, Math.max(0, millis), TimeUnit.MILLISECONDS);
    }

    // Blocks until every task posted before this call has run (tests).
    public static void drain() throws InterruptedException {
        Object done = new Object();
        synchronized (done) {
            boolean[] ran = {false};
            // Not counted as pending: settle() waits for the library's own work only.
            EXECUTOR.execute(new Runnable() {
                @Override
                public void run() {
                    synchronized (done) {
                        ran[0] = true;
                        done.notifyAll();
                    }
                }
            });
            while (!ran[0]) done.wait();
        }
    }
}
