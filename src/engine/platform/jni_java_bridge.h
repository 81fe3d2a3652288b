// The Java bridge over the Java Native Interface: the game's calls run against a real Java VM.
#pragma once

#include <jni.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/java_bridge.h"

namespace engine {

struct JniState;

// Methods are found at run time among the class's public methods by name, argument count and argument
// types, the way a game reaches its Java layer:
//   int -> int or Integer, long -> long or Long, float -> float or Float, double -> double or Double,
//   bool -> boolean or Boolean (each also any reference type the box fits, such as Object or Number),
//   String -> a type a java.lang.String fits, a JavaObject -> a type its object is an instance of,
//   a proxy -> a type its interface fits, null -> any reference type.
// There is no widening between the number types. No match, or more than one, is a JavaError naming the
// class, the method and the argument types; so is a Java exception (its class and message), which the
// bridge clears.
//
// Every call runs inside its own local frame, so no local reference outlives it, whatever thread it runs
// on. JavaObject handles are global references, freed when the last copy of the handle goes (on any
// thread). A JavaProxy becomes a java.lang.reflect.Proxy of its interface (of our Java side's own listener
// interfaces, a class written out there) that calls back through a native method of
// com.tumbleroo.bridge.NativeProxy: synchronously, on the Java thread that calls it.
// Threads the VM does not know are attached to it on their first call (as daemons) and detached when they
// end.
class JniJavaBridge final : public JavaBridge {
public:
    // `vm` is the running VM; `activity` the activity hosting the game (any reference to it: the bridge
    // keeps its own). The calling thread must be attached to the VM (it is, on the thread that created it
    // or that the VM called in on). Classes are looked up through the activity's class loader, so threads
    // the app starts itself find the app's classes too. Throws JavaError when the class path lacks the
    // bridge's own Java class.
    JniJavaBridge(JavaVM* vm, jobject activity);
    // Lets go of the activity and of the classes opened; handles the game still keeps let go when they go.
    ~JniJavaBridge() override;
    JniJavaBridge(const JniJavaBridge&) = delete;
    JniJavaBridge& operator=(const JniJavaBridge&) = delete;

    // A null handle, with a warning line, when the class loader knows no such class.
    JavaClass find_class(std::string_view name) override;
    JavaValue call_static(const JavaClass& cls, std::string_view method, std::vector<JavaValue> args = {}) override;
    JavaValue call(JavaObject target, std::string_view method, std::vector<JavaValue> args = {}) override;
    JavaObject current_activity() override;

    // A static method taking no arguments, resolved once and kept by its method ID, for the calls of every
    // frame: no lookup by name, no reflection, no allocation. It must not outlive the bridge.
    class StaticCall {
    public:
        // Throws JavaError when the Java side throws (its class and message).
        JavaValue operator()() const;

    private:
        friend class JniJavaBridge;
        std::shared_ptr<JniState> m_state;
        jclass m_class = nullptr;
        std::shared_ptr<const void> m_method;  // the resolved method, shared with the bridge's cache
        std::string m_name;                    // "Class.method()", for errors
    };
    // Throws JavaError when the class has no such public static method (or several).
    StaticCall bind_static(const JavaClass& cls, std::string_view method);

    // Makes (or loads) the Java class of the interface's proxies ahead of the first JavaProxy of it that
    // crosses (the slow part of that crossing); a warning line when the interface cannot be loaded.
    void prepare_proxy(std::string_view interface_name);

    // Global references held for JavaObject handles, the activity included (tests).
    std::size_t object_references() const;
    JavaVM* vm() const;

private:
    std::shared_ptr<JniState> m_state;
    JavaObject m_activity;
};

}  // namespace engine
