// Static calls on the services library's classes.
#include "sdk/android/java_call.h"

#include <exception>

#include <fmt/format.h>

#include "engine/io/log.h"

namespace SDK::Android {

// Wraps static Java calls so that a failure surfaces either as an exception or as a log line.
// open_class hands back even a null class, so a client can keep it and each later call tests it
// again. call_java throws for such a class before the bridge is touched, and call_java_logged runs
// call_java inside a try.
engine::JavaValue call_java(engine::JavaBridge& bridge, const engine::JavaClass& cls, std::string_view method,
                            std::vector<engine::JavaValue> args) {
    if (cls.is_null()) throw engine::JavaError("Java class " + cls.name + " not found");
    return bridge.call_static(cls, method, std::move(args));
}

engine::JavaValue call_java_logged(engine::JavaBridge& bridge, const engine::JavaClass& cls, std::string_view client,
                                   std::string_view method, std::vector<engine::JavaValue> args) {
    try {
        return call_java(bridge, cls, method, std::move(args));
    } catch (const std::exception& e) {
        engine::log::error(fmt::format("{}: {} failed: {}", client, method, e.what()));
    }
    return {};
}

engine::JavaClass open_class(engine::JavaBridge& bridge, std::string_view client, const std::string& name) {
    engine::JavaClass cls = bridge.find_class(name);
    if (cls.is_null()) engine::log::error(fmt::format("{}: Java class {} not found", client, name));
    // Set after the lookup and for a null class too, because call_java puts cls.name in its error
    // text.
    cls.name = name;
    return cls;
}

}  // namespace SDK::Android
