// The local-notification plugin on a desktop: keeps the schedule it is given and writes it to a file, so a
// person can see the week that was planned. Nothing is ever shown, so there is nothing to clear.
package com.tumbleroo.notifications;

import com.tumbleroo.host.Context;
import com.tumbleroo.host.HostActivity;
import com.tumbleroo.services.Journal;
import com.tumbleroo.services.LibraryThread;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.time.LocalDateTime;
import java.time.ZoneOffset;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;
import java.util.TimeZone;

public final class NotificationPlugin {
    private static final String NAME = "NotificationPlugin";

    private static final class Planned {
        int id;
        String due;
        int delaySeconds;
        String title;
        String text;
        boolean special;
        String callBack;
    }

    private static final List<Planned> schedule = new ArrayList<>();
    private static volatile String scheduleFile = "";
    // The last write's failure, reported once however often the schedule changes (guarded by schedule).
    private static String lastFailure = "";
    // A write of the schedule is posted and has not run yet (guarded by schedule).
    private static boolean writePosted;
    private static final Runnable WRITE = new Runnable() {
        @Override
        public void run() {
            synchronized (schedule) {
                writePosted = false;
                write();
            }
        }
    };

    private NotificationPlugin() {}

    // Where the schedule is written after every change (on the library's thread, once for the changes that
    // come together: see changed()); "" for nowhere. Forgets the schedule kept so far.
    public static void configure(String file) {
        synchronized (schedule) {
            schedule.clear();
            scheduleFile = file == null ? "" : file;
            lastFailure = "";
        }
    }

    // Loads what the first plan needs, before the host's first notification: the zone of the due times and
    // the file system's classes (their first use costs the host's thread several milliseconds). Plans
    // nothing and writes nothing.
    public static void prepare() {
        dueIn(0);
        String file = scheduleFile;
        if (!file.isEmpty()) Files.exists(Paths.get(file).toAbsolutePath());
    }

    public static void start(Context context, int id, String title, String text, int one, int delaySeconds,
                             String callBack) {
        Journal.add(NAME, "start", context, id, title, text, one, delaySeconds, callBack);
        plan(id, title, text, delaySeconds, false, callBack);
    }

    public static void startSpecial(Context context, int id, String title, String text, int one, int delaySeconds,
                                    String callBack) {
        Journal.add(NAME, "startSpecial", context, id, title, text, one, delaySeconds, callBack);
        plan(id, title, text, delaySeconds, true, callBack);
    }

    public static void clearAllNotification(Context context) {
        Journal.add(NAME, "clearAllNotification", context);
    }

    public static void CancelScheduledNotification(HostActivity activity, int id) {
        Journal.add(NAME, "CancelScheduledNotification", activity, id);
        synchronized (schedule) {
            for (Iterator<Planned> it = schedule.iterator(); it.hasNext();) {
                if (it.next().id == id) it.remove();
            }
            changed();
        }
    }

    private static void plan(int id, String title, String text, int delaySeconds, boolean special, String callBack) {
        Planned p = new Planned();
        p.id = id;
        p.due = dueIn(delaySeconds);
        p.delaySeconds = delaySeconds;
        p.title = title == null ? "" : title;
        p.text = text == null ? "" : text;
        p.special = special;
        p.callBack = callBack == null ? "" : callBack;
        synchronized (schedule) {
            schedule.add(p);
            changed();
        }
    }

    // The schedule changed: it is written on the library's thread, once for every change made before that write
    // runs. A launch plans its week in one go, and each write cost the caller a millisecond or two. The host
    // waits for the library's thread (LibraryThread.drain) before the process ends. Holding schedule.
    private static void changed() {
        if (writePosted || scheduleFile.isEmpty()) return;
        writePosted = true;
        LibraryThread.post(0, WRITE);
    }

    // The same JSON the game's own tools read: an array of {id, due, delay_seconds, title, text, special,
    // call_back}, written to a temporary file and renamed so a reader never sees half of it.
    private static void write() {
        if (scheduleFile.isEmpty()) return;
        StringBuilder json = new StringBuilder();
        if (schedule.isEmpty()) {
            json.append("[]");
        } else {
            json.append("[\n");
            for (int i = 0; i < schedule.size(); ++i) {
                Planned p = schedule.get(i);
                json.append("  {\n");
                json.append("    \"id\": ").append(p.id).append(",\n");
                json.append("    \"due\": ").append(quote(p.due)).append(",\n");
                json.append("    \"delay_seconds\": ").append(p.delaySeconds).append(",\n");
                json.append("    \"title\": ").append(quote(p.title)).append(",\n");
                json.append("    \"text\": ").append(quote(p.text)).append(",\n");
                json.append("    \"special\": ").append(p.special).append(",\n");
                json.append("    \"call_back\": ").append(quote(p.callBack)).append("\n");
                json.append(i + 1 < schedule.size() ? "  },\n" : "  }\n");
            }
            json.append("]");
        }
        json.append('\n');
        try {
            Path target = Paths.get(scheduleFile);
            if (target.getParent() != null) Files.createDirectories(target.getParent());
            Path temporary = Paths.get(scheduleFile + ".tmp");
            Files.write(temporary, json.toString().getBytes(StandardCharsets.UTF_8));
            Files.move(temporary, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
            lastFailure = "";
        } catch (IOException e) {
            final String failure = "notifications: cannot write " + scheduleFile + ": " + e;
            if (!failure.equals(lastFailure)) System.err.println(failure);
            lastFailure = failure;
        }
    }

    // The local time `delaySeconds` from now (the local clock read now, plus the delay), "yyyy-MM-dd HH:mm:ss".
    // The zone's offset comes from TimeZone and the text is put together here: java.time's formatter and
    // zone-rules provider cost the first plan about 15 ms of their own start-up.
    static String dueIn(int delaySeconds) {
        long now = System.currentTimeMillis();
        long localSeconds = Math.floorDiv(now + TimeZone.getDefault().getOffset(now), 1000L);
        LocalDateTime due = LocalDateTime.ofEpochSecond(localSeconds + delaySeconds, 0, ZoneOffset.UTC);
        StringBuilder out = new StringBuilder(19);
        digits(out, due.getYear(), 4).append('-');
        digits(out, due.getMonthValue(), 2).append('-');
        digits(out, due.getDayOfMonth(), 2).append(' ');
        digits(out, due.getHour(), 2).append(':');
        digits(out, due.getMinute(), 2).append(':');
        return digits(out, due.getSecond(), 2).toString();
    }

    // `value` with leading zeros to `width` digits.
    private static StringBuilder digits(StringBuilder out, int value, int width) {
        String text = Integer.toString(value);
        for (int i = text.length(); i < width; ++i) out.append('0');
        return out.append(text);
    }

    private static String quote(String text) {
        StringBuilder out = new StringBuilder("\"");
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                case '\b': out.append("\\b"); break;
                case '\f': out.append("\\f"); break;
                default:
                    if (c < 0x20) {
                        out.append(String.format("\\u%04x", (int) c));
                    } else {
                        out.append(c);
                    }
            }
        }
        return out.append('"').toString();
    }
}
