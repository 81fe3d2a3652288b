// The latency probe: libpulse loaded with dlopen, one context, the default sink's reported latency.
#include "engine/desktop/audio/output_latency.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <chrono>

#include "engine/core/log.h"

namespace engine {
namespace {

// The few libpulse functions the probe calls, looked up in the library loaded at run time.
struct Pulse {
    // Non-null only when the library loaded and every symbol below was found, so this one check
    // tells a caller that all the pointers can be called.
    void* library = nullptr;
    // decltype takes only the type from the libpulse header, so the signatures are checked by the
    // compiler without linking to the library.
    decltype(&pa_mainloop_new) mainloop_new = nullptr;
    decltype(&pa_mainloop_free) mainloop_free = nullptr;
    decltype(&pa_mainloop_get_api) mainloop_get_api = nullptr;
    decltype(&pa_mainloop_iterate) mainloop_iterate = nullptr;
    decltype(&pa_context_new) context_new = nullptr;
    decltype(&pa_context_unref) context_unref = nullptr;
    decltype(&pa_context_connect) context_connect = nullptr;
    decltype(&pa_context_disconnect) context_disconnect = nullptr;
    decltype(&pa_context_get_state) context_get_state = nullptr;
    decltype(&pa_context_get_sink_info_by_name) get_sink_info_by_name = nullptr;
    decltype(&pa_operation_unref) operation_unref = nullptr;

    Pulse() {
        library = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        bool ok = true;
        // Each call deduces the pointer's own type from `fn`. One missing name leaves `ok` false
        // whatever is found after it.
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(library, name));
            ok &= fn != nullptr;
        };
        get(mainloop_new, "pa_mainloop_new");
        get(mainloop_free, "pa_mainloop_free");
        get(mainloop_get_api, "pa_mainloop_get_api");
        get(mainloop_iterate, "pa_mainloop_iterate");
        get(context_new, "pa_context_new");
        get(context_unref, "pa_context_unref");
        get(context_connect, "pa_context_connect");
        get(context_disconnect, "pa_context_disconnect");
        get(context_get_state, "pa_context_get_state");
        get(get_sink_info_by_name, "pa_context_get_sink_info_by_name");
        get(operation_unref, "pa_operation_unref");
        if (!ok) {
            ::dlclose(library);
            // Keeps the destructor from closing the handle a second time. Pointers already looked
            // up keep their old addresses, so they must not be called without checking `library`.
            library = nullptr;
        }
    }
    ~Pulse() {
        if (library) ::dlclose(library);
    }
    // A copy would close the same handle again in its destructor.
    Pulse(const Pulse&) = delete;
    Pulse& operator=(const Pulse&) = delete;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::optional<double> pulse_sink_latency(double timeout_seconds) {
    // Declared first, so the library is unloaded last, after the context and loop have been
    // released through it.
    Pulse pa;
    if (!pa.library) return std::nullopt;
    pa_mainloop* loop = pa.mainloop_new();
    if (!loop) return std::nullopt;
    pa_context* context = pa.context_new(pa.mainloop_get_api(loop), "Tumbleroo latency probe");
    std::optional<double> result;
    // One deadline covers both connecting and asking: if connecting takes 0.3 s of a 0.5 s
    // timeout, the sink query has 0.2 s left.
    const auto start = std::chrono::steady_clock::now();
    // Never starts a server of its own: a machine without one answers "no" at once.
    if (context && pa.context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
        while (seconds_since(start) < timeout_seconds) {
            state = pa.context_get_state(context);
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) break;
            // Does not block, so the deadline is checked again after every pass even when the
            // server sends nothing.
            pa.mainloop_iterate(loop, 0, nullptr);
        }
        if (state == PA_CONTEXT_READY) {
            // Lives on this stack frame and needs no lock: libpulse calls `on_sink` from within
            // mainloop_iterate, on this same thread.
            struct Answer {
                bool done = false;
                std::optional<double> seconds;
            } answer;
            // Captures nothing, so it converts to the plain C callback libpulse takes; `user`
            // carries the answer instead. It is called with eol 0 for the sink, then with a
            // nonzero eol at the end of the list or on an error.
            auto on_sink = [](pa_context*, const pa_sink_info* info, int eol, void* user) {
                auto* a = static_cast<Answer*>(user);
                // The current latency where the sink measures it, else what it is configured for.
                if (eol == 0 && info) {
                    const pa_usec_t usec = info->latency > 0 ? info->latency : info->configured_latency;
                    // Microseconds to seconds: a latency of 0 with 25000 configured gives 0.025.
                    // When both are 0 the answer stays empty and the caller falls back to its own
                    // estimate.
                    if (usec > 0) a->seconds = static_cast<double>(usec) * 1e-6;
                }
                if (eol != 0) a->done = true;
            };
            // The default sink ("@DEFAULT_SINK@"), where SDL's stream plays.
            if (pa_operation* op = pa.get_sink_info_by_name(context, "@DEFAULT_SINK@", on_sink, &answer)) {
                while (!answer.done && seconds_since(start) < timeout_seconds) pa.mainloop_iterate(loop, 0, nullptr);
                pa.operation_unref(op);
            }
            result = answer.seconds;
        }
        pa.context_disconnect(context);
    }
    // The context runs on the loop's API, so it is released before the loop is freed.
    if (context) pa.context_unref(context);
    pa.mainloop_free(loop);
    return result;
}

DeviceLatency probe_device_latency(const std::string& driver, double buffer_seconds) {
    DeviceLatency d;
    if (driver == "dummy" || driver == "disk") {
        d = {0.0, "driver"};
        log::info(fmt::format("audio latency: 0 ms (the '{}' driver plays a buffer as it takes it)", driver));
        return d;
    }
    if (driver == "pulseaudio" || driver == "pipewire") {
        // Waits on the calling thread, up to about the default timeout if the server is slow to
        // answer.
        if (auto sink = pulse_sink_latency()) {
            // SDL keeps about one buffer queued in its own stream, ahead of the sink.
            d = {*sink + buffer_seconds, "pulseaudio"};
            log::info(fmt::format("audio latency: {:.1f} ms (the audio server's sink {:.1f} ms and one buffer)",
                                  d.seconds * 1000.0, *sink * 1000.0));
            return d;
        }
    }
    // Reached by every other driver, and by these two when the probe came back empty. A buffer of
    // 1024 frames at 44100 Hz gives about 23.2 ms.
    d = {buffer_seconds, "buffer"};
    log::info(fmt::format("audio latency: the '{}' driver does not say; one buffer ({:.1f} ms) assumed, and the "
                          "player's calibrated offset corrects the rest",
                          driver, buffer_seconds * 1000.0));
    return d;
}

}  // namespace engine
