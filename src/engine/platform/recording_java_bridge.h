// A Java bridge for tests: records every call in order, answers from a script, and plays the Java side's callbacks.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/java_bridge.h"

namespace engine {

// One call the game made across the bridge.
struct JavaCall {
    bool is_static = true;
    std::string class_name;  // the class called, or the class of the target object
    JavaObject target;       // null for static calls
    std::string method;
    std::vector<JavaValue> args;
};

// Every class exists (its name is recorded when opened). The activity answers "getIntent" with its launch
// intent and "getApplicationContext" with a context object; the intent answers "hasExtra", "getStringExtra"
// and "removeExtra" from the extras a test sets. Anything else answers null unless scripted. Safe to use
// from several threads; proxy callbacks run on the thread that calls invoke_proxy().
class RecordingJavaBridge final : public JavaBridge {
public:
    static constexpr const char* k_activity_class = "com.tumbleroo.app.GameActivity";
    static constexpr const char* k_intent_class = "android.content.Intent";
    static constexpr const char* k_context_class = "android.content.Context";

    RecordingJavaBridge();

    JavaClass find_class(std::string_view name) override;
    JavaValue call_static(const JavaClass& cls, std::string_view method, std::vector<JavaValue> args = {}) override;
    JavaValue call(JavaObject target, std::string_view method, std::vector<JavaValue> args = {}) override;
    JavaObject current_activity() override;

    // What the game did, oldest first. Copies, since other threads may be adding.
    std::vector<JavaCall> calls() const;
    std::vector<std::string> opened_classes() const;
    // Forgets the calls and class openings recorded so far; the script and the proxies stay.
    void clear_calls();

    // Static calls of `method` on `class_name`, and instance calls on objects of that class, return `value`
    // from now on (before any built-in answer).
    void set_result(std::string class_name, std::string method, JavaValue value);
    // Such calls throw JavaError(message) from now on, as a Java exception would surface.
    void set_error(std::string class_name, std::string method, std::string message);
    void clear_script();
    // A new Java object of that class, for a scripted result.
    JavaObject make_object(std::string class_name);

    JavaObject launch_intent() const { return m_intent; }
    JavaObject application_context() const { return m_context; }
    void set_launch_extra(std::string name, std::string value);

    // The proxies the game handed across in arguments, oldest first; an empty name means every interface.
    // The bridge keeps them alive, as the Java side would.
    std::vector<std::shared_ptr<JavaProxy>> proxies(std::string_view interface_name = {}) const;
    // The newest proxy for that interface, or nullptr.
    std::shared_ptr<JavaProxy> last_proxy(std::string_view interface_name) const;
    // Calls a proxy's method as the Java side would: synchronously, on the calling thread. An exception from
    // the game side is logged and answered with null, as it must not reach the Java side.
    JavaValue invoke_proxy(JavaProxy& proxy, std::string_view method, std::vector<JavaValue> args = {});

private:
    JavaValue record(bool is_static, std::string class_name, JavaObject target, std::string_view method,
                     std::vector<JavaValue> args);
    JavaObject make_object_locked(std::string class_name);
    // Answers of the activity, the intent and the context; false when the call is not one of them.
    bool built_in_answer(JavaObject target, std::string_view method, const std::vector<JavaValue>& args,
                         JavaValue& answer);

    struct Scripted {
        JavaValue value;
        bool fails = false;
        std::string message;
    };

    mutable std::mutex m_mutex;
    std::vector<JavaCall> m_calls;
    std::vector<std::string> m_opened;
    std::map<std::string, std::uint64_t> m_class_ids;
    std::map<std::uint64_t, std::string> m_object_classes;
    std::map<std::pair<std::string, std::string>, Scripted> m_script;
    std::map<std::string, std::string> m_extras;
    std::vector<std::shared_ptr<JavaProxy>> m_proxies;
    std::uint64_t m_next_id = 1;
    JavaObject m_activity;
    JavaObject m_intent;
    JavaObject m_context;
};

}  // namespace engine
