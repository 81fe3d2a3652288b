// Boxed Java values, the no-Java-side bridge and the process-wide current bridge.
#include "engine/platform/java_bridge.h"

#include <atomic>
#include <ostream>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

// Reads and prints boxed Java values, and keeps two pieces of process-wide state: the slot for the
// current bridge and the queue of work waiting for one. A reader gives its fallback unless the
// value holds exactly the type asked for. While a start is held, work is queued; releasing runs it
// in order and dropping discards it. The queue has no lock, so its functions must stay on one
// thread.
std::string JavaValue::as_string(std::string_view fallback) const {
    if (const auto* text = get_if<std::string>()) return *text;
    return std::string(fallback);
}

bool JavaValue::as_bool(bool fallback) const {
    if (const auto* flag = get_if<bool>()) return *flag;
    return fallback;
}

// Nothing is converted: a Java long holding 5 gives the fallback, not 5.
std::int32_t JavaValue::as_int(std::int32_t fallback) const {
    if (const auto* number = get_if<std::int32_t>()) return *number;
    return fallback;
}

JavaObject JavaValue::as_object() const {
    if (const auto* object = get_if<JavaObject>()) return *object;
    return {};
}

// Each type in JavaValue::Storage has its own overload, so a type added there needs one here. An
// empty value, an object with id 0 and an empty proxy pointer all print as "null".
std::string describe(const JavaValue& value) {
    struct Describer {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(std::int32_t v) const { return std::to_string(v); }
        std::string operator()(std::int64_t v) const { return std::to_string(v) + "L"; }
        std::string operator()(float v) const { return fmt::format("{}f", v); }
        std::string operator()(double v) const { return fmt::format("{}", v); }
        std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
        std::string operator()(JavaObject v) const { return v.is_null() ? "null" : fmt::format("object#{}", v.id); }
        std::string operator()(const std::shared_ptr<JavaProxy>& v) const {
            return v ? "proxy<" + v->interface_name() + ">" : "null";
        }
    };
    return std::visit(Describer{}, value.storage());
}

std::string describe_args(const std::vector<JavaValue>& args) {
    std::string text;
    // An empty text marks the first argument. That works because describe never returns an empty
    // string: even an empty Java string prints as two quotes.
    for (const auto& arg : args) text += (text.empty() ? "" : ", ") + describe(arg);
    return text;
}

std::ostream& operator<<(std::ostream& out, const JavaValue& value) { return out << describe(value); }

namespace {

// Stands in when the app runs without a Java side (desktop and headless builds that chose the
// Android-backed clients anyway): every call is a logged no-op rather than a crash.
class NoJavaBridge final : public JavaBridge {
public:
    JavaClass find_class(std::string_view name) override {
        log::warning(fmt::format("No Java side: class {} is not available", name));
        // Id 0 makes is_null() true, while the kept name lets a later call_static say in its
        // warning which class was meant.
        return JavaClass{0, std::string(name)};
    }
    JavaValue call_static(const JavaClass& cls, std::string_view method, std::vector<JavaValue>) override {
        log::warning(fmt::format("No Java side: static call {}.{} ignored", cls.name, method));
        return {};
    }
    JavaValue call(JavaObject, std::string_view method, std::vector<JavaValue>) override {
        log::warning(fmt::format("No Java side: call {} ignored", method));
        return {};
    }
    JavaObject current_activity() override { return {}; }
};

JavaBridge& no_bridge() {
    static NoJavaBridge bridge;
    return bridge;
}

}  // namespace

namespace {
struct BridgeStart {
    bool held = false;
    std::vector<std::function<void()>> waiting;
};
BridgeStart& bridge_start() {
    static BridgeStart start;
    return start;
}
}  // namespace

void when_java_bridge_ready(std::function<void()> work) {
    if (bridge_start().held)
        bridge_start().waiting.push_back(std::move(work));
    else
        work();
}

void hold_java_bridge() { bridge_start().held = true; }

void release_java_bridge() {
    BridgeStart& start = bridge_start();
    // Cleared before the queue runs. With A and B waiting, if A hands over C, then C runs inside A
    // and before B. The queue is moved out first, so the loop's vector cannot change under it and
    // a second release does not repeat the work.
    start.held = false;
    // Work run here may hand over more: the bridge is there now, so that runs at once.
    std::vector<std::function<void()>> waiting = std::exchange(start.waiting, {});
    for (auto& work : waiting) work();
}

void drop_java_bridge_work() {
    bridge_start().held = false;
    bridge_start().waiting.clear();
}

// True from hold until release or drop, even when no work has been queued.
bool java_bridge_held() { return bridge_start().held; }

ServiceSlot<JavaBridge>& java_bridge_slot() {
    // Built on first use, so the slot is ready even for callers that run during static
    // initialisation.
    static ServiceSlot<JavaBridge> slot(no_bridge);
    return slot;
}

}  // namespace engine
