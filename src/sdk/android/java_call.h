// Static calls on the services library's classes, as the Android-backed clients make them.
#pragma once

#include <string_view>
#include <vector>

#include "engine/platform/java_bridge.h"

namespace SDK::Android {

// One static call. A missing class is a JavaError like any Java-side failure.
engine::JavaValue call_java(engine::JavaBridge& bridge, const engine::JavaClass& cls, std::string_view method,
                            std::vector<engine::JavaValue> args);

// The same, but a failure becomes one error line naming `client` and the method, and a null answer: for
// requests whose callers check nothing, so that a Java exception never ends a frame.
engine::JavaValue call_java_logged(engine::JavaBridge& bridge, const engine::JavaClass& cls, std::string_view client,
                                   std::string_view method, std::vector<engine::JavaValue> args);

// Opens a class for a client, with one error line when the library does not have it.
engine::JavaClass open_class(engine::JavaBridge& bridge, std::string_view client, const std::string& name);

}  // namespace SDK::Android
