// The recording Java bridge used by tests.
#include "engine/platform/recording_java_bridge.h"

#include <exception>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

// Plays the Java side for tests: static and instance calls both end in record(), which logs the
// call, runs the checks that raise JavaError, then tries the script, the built-in answers and last
// null. Classes and objects draw ids from one counter, so no class shares an id with an object;
// the three made here take 1, 2 and 3. One non-recursive mutex guards the lists and maps, so code
// holding it must not call a method that locks. The constructor skips the lock, as no other thread
// can know the object yet.
RecordingJavaBridge::RecordingJavaBridge() {
    m_activity = make_object_locked(k_activity_class);
    m_intent = make_object_locked(k_intent_class);
    m_context = make_object_locked(k_context_class);
}

JavaClass RecordingJavaBridge::find_class(std::string_view name) {
    std::lock_guard lock(m_mutex);
    std::string key(name);
    m_opened.push_back(key);
    // A known name keeps its id and uses up no new one: on a fresh bridge the first class gets 4,
    // opening it again gives 4, and the next new class gets 5. m_opened lists repeated openings
    // too.
    auto [it, added] = m_class_ids.try_emplace(key, m_next_id);
    if (added) ++m_next_id;
    return JavaClass{it->second, key};
}

JavaValue RecordingJavaBridge::call_static(const JavaClass& cls, std::string_view method,
                                           std::vector<JavaValue> args) {
    return record(true, cls.name, JavaObject{}, method, std::move(args));
}

JavaValue RecordingJavaBridge::call(JavaObject target, std::string_view method, std::vector<JavaValue> args) {
    std::string class_name;
    {
        // The lookup has its own scope so that the mutex is free before record() locks it again.
        // An id without an entry leaves the name empty, which record() reports as an unknown
        // object.
        std::lock_guard lock(m_mutex);
        auto it = m_object_classes.find(target.id);
        if (it != m_object_classes.end()) class_name = it->second;
    }
    return record(false, std::move(class_name), target, method, std::move(args));
}

JavaObject RecordingJavaBridge::current_activity() { return m_activity; }

JavaValue RecordingJavaBridge::record(bool is_static, std::string class_name, JavaObject target,
                                      std::string_view method, std::vector<JavaValue> args) {
    std::lock_guard lock(m_mutex);
    // Proxies and the call are stored before the checks below can throw, so a failed call still
    // appears in calls(). Null proxies are dropped here, which lets proxies() and last_proxy()
    // dereference what they find.
    for (const JavaValue& arg : args) {
        if (const auto* proxy = arg.get_if<std::shared_ptr<JavaProxy>>(); proxy && *proxy) m_proxies.push_back(*proxy);
    }
    m_calls.push_back(JavaCall{is_static, class_name, target, std::string(method), args});

    // A static call needs an earlier find_class() with the same name. clear_calls() leaves
    // m_class_ids alone, so a class opened before it still passes.
    if (is_static && !m_class_ids.contains(class_name)) {
        throw JavaError(fmt::format("NoClassDefFoundError: {} calling {}", class_name, method));
    }
    if (!is_static && target.is_null()) throw JavaError(fmt::format("NullPointerException calling {}", method));
    if (!is_static && class_name.empty()) throw JavaError(fmt::format("unknown object#{} calling {}", target.id, method));

    // The script beats the built-in answers but not the checks above: a scripted static method
    // still throws if its class was not opened.
    auto scripted = m_script.find({class_name, std::string(method)});
    if (scripted != m_script.end()) {
        if (scripted->second.fails) throw JavaError(scripted->second.message);
        return scripted->second.value;
    }
    JavaValue answer;
    if (!is_static && built_in_answer(target, method, args, answer)) return answer;
    return {};
}

bool RecordingJavaBridge::built_in_answer(JavaObject target, std::string_view method,
                                          const std::vector<JavaValue>& args, JavaValue& answer) {
    if (target == m_activity) {
        if (method == "getIntent") { answer = m_intent; return true; }
        if (method == "getApplicationContext") { answer = m_context; return true; }
        return false;
    }
    if (target == m_intent) {
        std::string name = args.empty() ? std::string() : args[0].as_string();
        auto extra = m_extras.find(name);
        if (method == "hasExtra") { answer = extra != m_extras.end(); return true; }
        if (method == "getStringExtra") {
            answer = extra != m_extras.end() ? JavaValue(extra->second) : JavaValue();
            return true;
        }
        if (method == "removeExtra") {
            // The extra is really erased, so hasExtra answers false for it until
            // set_launch_extra() stores it again.
            if (extra != m_extras.end()) m_extras.erase(extra);
            answer = JavaValue();
            return true;
        }
    }
    return false;
}

std::vector<JavaCall> RecordingJavaBridge::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<std::string> RecordingJavaBridge::opened_classes() const {
    std::lock_guard lock(m_mutex);
    return m_opened;
}

void RecordingJavaBridge::clear_calls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_opened.clear();
}

void RecordingJavaBridge::set_result(std::string class_name, std::string method, JavaValue value) {
    std::lock_guard lock(m_mutex);
    // Each class and method pair has one entry, so a later set_result() or set_error() replaces
    // it; until then the same answer is given on every call.
    m_script[{std::move(class_name), std::move(method)}] = Scripted{std::move(value), false, {}};
}

void RecordingJavaBridge::set_error(std::string class_name, std::string method, std::string message) {
    std::lock_guard lock(m_mutex);
    m_script[{std::move(class_name), std::move(method)}] = Scripted{{}, true, std::move(message)};
}

void RecordingJavaBridge::clear_script() {
    std::lock_guard lock(m_mutex);
    m_script.clear();
}

JavaObject RecordingJavaBridge::make_object(std::string class_name) {
    std::lock_guard lock(m_mutex);
    return make_object_locked(std::move(class_name));
}

JavaObject RecordingJavaBridge::make_object_locked(std::string class_name) {
    JavaObject object{m_next_id++};
    m_object_classes.emplace(object.id, std::move(class_name));
    return object;
}

void RecordingJavaBridge::set_launch_extra(std::string name, std::string value) {
    std::lock_guard lock(m_mutex);
    m_extras[std::move(name)] = std::move(value);
}

std::vector<std::shared_ptr<JavaProxy>> RecordingJavaBridge::proxies(std::string_view interface_name) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<JavaProxy>> found;
    for (const auto& proxy : m_proxies) {
        if (interface_name.empty() || proxy->interface_name() == interface_name) found.push_back(proxy);
    }
    return found;
}

std::shared_ptr<JavaProxy> RecordingJavaBridge::last_proxy(std::string_view interface_name) const {
    std::lock_guard lock(m_mutex);
    for (auto it = m_proxies.rbegin(); it != m_proxies.rend(); ++it) {
        // An empty name is compared like any other here; it is not the wildcard it is in
        // proxies().
        if ((*it)->interface_name() == interface_name) return *it;
    }
    return nullptr;
}

JavaValue RecordingJavaBridge::invoke_proxy(JavaProxy& proxy, std::string_view method, std::vector<JavaValue> args) {
    // No lock held here: the game side may call back into the bridge from its handler.
    try {
        return proxy.invoke(method, args);
    } catch (const std::exception& e) {
        log::error(fmt::format("Java proxy {}.{} threw: {}", proxy.interface_name(), method, e.what()));
        return {};
    }
}

}  // namespace engine
