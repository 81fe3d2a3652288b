// The bridge to the Java side of the Android app: class handles by name, calls by method name, interface proxies.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/service_slot.h"

namespace engine {

class JavaProxy;

// A Java object held by the bridge (an activity, an intent, a result). Id 0 is Java's null.
struct JavaObject {
    std::uint64_t id = 0;
    // Set by a bridge that holds a reference on the Java side for this handle: when the last copy of the
    // handle goes, the bridge lets go of the Java object. Empty for bridges without such references.
    std::shared_ptr<const void> hold;

    bool is_null() const { return id == 0; }
    friend bool operator==(const JavaObject& a, const JavaObject& b) { return a.id == b.id; }
};

// A Java class opened by its fully qualified name. Id 0 means no such class was found (the name is kept
// for log lines).
struct JavaClass {
    std::uint64_t id = 0;
    std::string name;

    bool is_null() const { return id == 0; }
    friend bool operator==(const JavaClass&, const JavaClass&) = default;
};

// One boxed argument or result of a Java call. Ints are Java's 32-bit int, longs its 64-bit long.
class JavaValue {
public:
    using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                                 JavaObject, std::shared_ptr<JavaProxy>>;

    JavaValue() = default;
    JavaValue(std::nullptr_t) {}
    JavaValue(bool value) : m_value(value) {}
    JavaValue(std::int32_t value) : m_value(value) {}
    JavaValue(std::int64_t value) : m_value(value) {}
    JavaValue(float value) : m_value(value) {}
    JavaValue(double value) : m_value(value) {}
    // Spelled out so that a string literal never turns into a bool.
    JavaValue(const char* value) : m_value(std::string(value)) {}
    JavaValue(std::string_view value) : m_value(std::string(value)) {}
    JavaValue(std::string value) : m_value(std::move(value)) {}
    JavaValue(JavaObject value) : m_value(value) {}
    // Any proxy type, so that a std::shared_ptr<MyListener> is passed as it is.
    template <class P>
        requires std::is_base_of_v<JavaProxy, P>
    JavaValue(std::shared_ptr<P> proxy) : m_value(std::shared_ptr<JavaProxy>(std::move(proxy))) {}

    bool is_null() const { return std::holds_alternative<std::monostate>(m_value); }
    // The value if it holds a T, else nullptr. The pointer lives as long as this value.
    template <class T>
    const T* get_if() const { return std::get_if<T>(&m_value); }

    // Readers for results: a Java null or a value of another type gives the fallback.
    std::string as_string(std::string_view fallback = "") const;
    bool as_bool(bool fallback = false) const;
    std::int32_t as_int(std::int32_t fallback = 0) const;
    JavaObject as_object() const;

    const Storage& storage() const { return m_value; }
    friend bool operator==(const JavaValue&, const JavaValue&) = default;

private:
    Storage m_value;
};

// For log lines and test messages: "null", "true", "12", "12L", "\"text\"", "object#3", "proxy<name>".
std::string describe(const JavaValue& value);
// The values joined by ", ", for log lines of whole argument lists.
std::string describe_args(const std::vector<JavaValue>& args);
std::ostream& operator<<(std::ostream& out, const JavaValue& value);

// A failure on the Java side of a call (an exception thrown there, a missing class or method).
class JavaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A game-side object standing in for an implementation of a Java interface. The Java side keeps it
// alive (it is shared) for as long as it holds it, which may be longer than whoever created it.
class JavaProxy {
public:
    explicit JavaProxy(std::string interface_name) : m_interface_name(std::move(interface_name)) {}
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    // Fully qualified name of the Java interface this object implements.
    const std::string& interface_name() const { return m_interface_name; }

    // The Java side calls one of the interface's methods. Runs synchronously on the calling thread, which
    // may be any thread; an unknown method or malformed arguments are logged and answered with null.
    virtual JavaValue invoke(std::string_view method, const std::vector<JavaValue>& args) = 0;

private:
    std::string m_interface_name;
};

// The Java side as the game sees it. Every call may come from any thread; an implementation says how it
// delivers proxy callbacks (always synchronously, on the thread the Java side uses).
class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // Opens the class of this fully qualified name ("com.example.Ads"); a null handle when there is none.
    virtual JavaClass find_class(std::string_view name) = 0;
    // Calls a static method by name. Throws JavaError when the Java side fails.
    virtual JavaValue call_static(const JavaClass& cls, std::string_view method, std::vector<JavaValue> args = {}) = 0;
    // Calls an instance method by name. Throws JavaError when the Java side fails (a null target included).
    virtual JavaValue call(JavaObject target, std::string_view method, std::vector<JavaValue> args = {}) = 0;
    // The activity hosting the game (the player class's "currentActivity"); its launch intent is
    // call(activity, "getIntent"). Null when the game is not hosted by an activity.
    virtual JavaObject current_activity() = 0;
};

// The bridge the game talks to. Until the app sets one, a bridge that has no Java side: it logs a warning
// per call and answers null.
ServiceSlot<JavaBridge>& java_bridge_slot();
inline JavaBridge& java_bridge() { return java_bridge_slot().get(); }
// Not owned: the bridge must outlive every client made while it is set. nullptr goes back to no bridge.
inline void set_java_bridge(JavaBridge* bridge) { java_bridge_slot().set(bridge); }
// Sets a bridge for one scope (a test) and puts the previous one back.
using ScopedJavaBridge = ScopedService<JavaBridge, java_bridge_slot>;

// The run's bridge may still be starting (the Java VM starts on a thread of its own, and the first frames do
// not wait for it): work that talks to the services library is handed over here and runs once the bridge is
// installed, in the order it was handed over. Main thread only.
// Runs `work` now, unless a bridge is starting: then when it is ready.
void when_java_bridge_ready(std::function<void()> work);
// A bridge is starting: work waits from now on.
void hold_java_bridge();
// The bridge is installed (or the start gave up on it): the waiting work runs now, in order.
void release_java_bridge();
// The start gave up before the bridge came (its owner goes): the waiting work is dropped, later work runs at once.
void drop_java_bridge_work();
// Whether work is waiting for a bridge.
bool java_bridge_held();

}  // namespace engine
