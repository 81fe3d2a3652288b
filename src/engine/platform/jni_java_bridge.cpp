// The Java bridge over JNI: method resolution by reflection, value conversion, references, proxies.
#include "engine/platform/jni_java_bridge.h"

#include <array>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/io/log.h"

namespace engine {
namespace {

// Calls Java methods by name, lets Java call back into game objects, and converts values between
// the two sides. A call goes from call or call_static through resolve_and_call, which prepares the
// arguments, has resolve pick the one method that takes them, and passes it to run; bind_static
// makes that choice ahead for a static method without arguments. The way back starts at
// native_invoke, reached through the handle a Java proxy carries. The bridge, its object handles
// and the proxies share one JniState, holding global references, cached methods and ids. load_core
// must fill it before values are converted or app classes loaded.
constexpr const char* k_proxy_class = "com.tumbleroo.bridge.NativeProxy";

// ---- threads ------------------------------------------------------------------------------------------

// Detaches a thread the bridge attached, as the thread ends.
struct ThreadDetacher {
    // Null on a thread that was already attached when the bridge met it: such a thread belongs to
    // someone else and must not be detached here.
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher t_detacher;

// A JNIEnv belongs to one thread, so callers fetch it here for each operation and never store it
// in shared state. An attached thread gets its env straight from GetEnv; a detached one is
// attached once and stays so until it ends. Throws JavaError when neither works.
JNIEnv* attach(JavaVM* vm) {
    JNIEnv* env = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) return env;
    if (status == JNI_EDETACHED) {
        JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("tumbleroo-native"), nullptr};
#ifdef __ANDROID__
        jint attached = vm->AttachCurrentThreadAsDaemon(&env, &args);  // the NDK's header takes a JNIEnv**
#else
        // Attached as a daemon, the thread does not hold up the VM's shutdown.
        jint attached = vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args);
#endif
        if (attached == JNI_OK) {
            // Set after the attach has succeeded, so that the thread's end detaches exactly what
            // was attached here.
            t_detacher.vm = vm;
            return env;
        }
    }
    throw JavaError("this thread cannot be attached to the Java VM");
}

// Every local reference made inside goes when it ends.
class LocalFrame {
public:
    // A native thread that stays attached never returns to Java, which is what would otherwise
    // free its local references; without a frame they would pile up until the thread detaches. The
    // capacity is the number of references the VM guarantees room for.
    LocalFrame(JNIEnv* env, jint capacity) : m_env(env) {
        if (env->PushLocalFrame(capacity) != 0) {
            // A failed push leaves an OutOfMemoryError pending, which must be cleared before more
            // JNI calls. As the constructor then throws, the destructor does not run and no frame
            // is popped that was never pushed.
            env->ExceptionClear();
            throw JavaError("the Java VM has no room for local references");
        }
    }
    // Popping is allowed while an exception is pending, so unwinding from a failed call works.
    // References needed after the frame must have been made global before this point.
    ~LocalFrame() { m_env->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* m_env;
};

// ---- text -----------------------------------------------------------------------------------------------

// Java strings are UTF-16; ours UTF-8. (JNI's own "UTF" is a modified form that differs for characters
// beyond the first plane and for NUL, so it is not used.) Malformed input becomes U+FFFD.
std::u16string to_utf16(std::string_view text) {
    std::u16string out;
    // An upper bound: no byte gives more than one UTF-16 unit, and a four-byte sequence gives two.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        // The lead byte's high bits give the sequence length; 0 stands for a byte that cannot
        // start one, such as a stray continuation byte.
        std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 1) {
            cp = byte;
        } else if (length > 1 && i + length <= text.size()) {
            // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2,
            // 3 and 4. For E2 82 AC, 0xE2 leaves 2, the next byte makes it 0x82 and the last
            // 0x20AC, the euro sign.
            cp = byte & (0x7F >> length);
            bool ok = true;
            for (std::size_t k = 1; k < length; ++k) {
                auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) ok = false;
                cp = (cp << 6) | (next & 0x3F);
            }
            // Smallest code point each length may carry, indexed by length. It turns down overlong
            // forms: C0 80 decodes to 0, which is below 0x80, and becomes U+FFFD. Surrogates and
            // values past 0x10FFFF are refused with it.
            static constexpr char32_t k_min[] = {0, 0, 0x80, 0x800, 0x10000};
            if (!ok || cp < k_min[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else {
            // A bad lead byte, or a sequence cut off by the end of the text, uses up one byte, so
            // the loop moves on and never reads past the end.
            length = 1;
        }
        i += length;
        if (cp >= 0x10000) {
            // Beyond the first plane a character takes a surrogate pair. U+1F600 less 0x10000 is
            // 0xF600; its top ten bits, 0x3D, give D83D and its low ten, 0x200, give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Expects a code point that is no surrogate and at most 0x10FFFF, which to_utf8 sees to before
// calling. U+00E9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29, giving C3 A9.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Returns a new local reference that the caller deletes or leaves to its frame. NewString takes a
// length, so an embedded NUL survives and no terminator is needed.
jstring new_string(JNIEnv* env, std::string_view text) {
    std::u16string wide = to_utf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
}

// A null string reads as empty, so callers that must tell the two apart have to check before;
// from_java does.
std::string to_utf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    // Copies the text out in one go, so there is no pinned buffer to release on the way out.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(wide.data()));
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra increment skips the second half. A half without its partner falls to the
            // next branch and becomes U+FFFD.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        append_utf8(out, cp);
    }
    return out;
}

// ---- method shapes ---------------------------------------------------------------------------------------

enum class Kind { Void, Boolean, Byte, Char, Short, Int, Long, Float, Double, Object };

// Takes names as Class.getName spells them. Whatever is not a primitive or void counts as Object,
// including boxes such as java.lang.Integer and arrays such as "[I".
Kind kind_of(std::string_view type_name) {
    static const std::map<std::string_view, Kind> k_primitives = {
        {"void", Kind::Void}, {"boolean", Kind::Boolean}, {"byte", Kind::Byte},   {"char", Kind::Char},
        {"short", Kind::Short}, {"int", Kind::Int},      {"long", Kind::Long},    {"float", Kind::Float},
        {"double", Kind::Double}};
    auto it = k_primitives.find(type_name);
    return it == k_primitives.end() ? Kind::Object : it->second;
}

struct Param {
    Kind kind = Kind::Object;
    // Owned by the method cache rather than by this struct: copies share the reference, and the
    // bridge's destructor deletes it.
    jclass type = nullptr;  // global; reference types only
    std::string name;
};

struct Candidate {
    // An id and not a reference: there is nothing to free, and it stays usable while the Java
    // class is loaded.
    jmethodID id = nullptr;
    std::vector<Param> params;
    // Selects the JNI call in run, since JNI has a separate function for each kind of result.
    Kind result = Kind::Void;
    std::string text;  // "loadAds(java.lang.String, com.tumbleroo.host.HostActivity)"
};

using Candidates = std::vector<Candidate>;

}  // namespace

// Orders method keys, owned or borrowed alike, so that a lookup needs no key of its own (no allocation). Spelt
// out because libstdc++'s tuple comparison of unlike element types does not build with every compiler.
struct MethodKeyLess {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        const auto as_view = [](const auto& k) {
            return std::tuple<std::string_view, std::string_view, bool>(std::get<0>(k), std::get<1>(k), std::get<2>(k));
        };
        // The third part keeps static and instance methods of one class and name in separate
        // entries.
        return as_view(a) < as_view(b);
    }
};

// ---- the state the bridge shares with handles and proxies ----------------------------------------------

// Lives as long as the bridge or any handle or proxy made by it. The classes, objects and methods go when
// the bridge goes; the VM's own classes below stay for the state's life (a proxy may be called later).

struct JniState {
    JavaVM* vm = nullptr;

    // Guards open, the maps and next_id. The loader, classes and method ids below are written by
    // load_core while the bridge is being constructed and afterwards read without the lock. No
    // Java code may run while it is held, as that code could come back into the bridge and lock it
    // again.
    mutable std::mutex mutex;
    // Turned off once, by the bridge's destructor; find_class then answers with the null class
    // instead of loading anything.
    bool open = true;
    // One global reference for each handle. A Java object handed over twice gets two ids and two
    // references, so equal objects need not have equal ids.
    std::unordered_map<std::uint64_t, jobject> objects;
    std::map<std::string, std::uint64_t, std::less<>> class_ids;
    std::unordered_map<std::uint64_t, jclass> classes;
    std::map<std::tuple<std::string, std::string, bool>, std::shared_ptr<const Candidates>, MethodKeyLess> methods;
    // Shared by objects and classes and never reused, so an id left over from a released object
    // cannot reach a newer one. Starting at 1 leaves 0 free to mean null or not found.
    std::uint64_t next_id = 1;

    // A global reference to the activity's class loader, passed along wherever an app class is
    // looked up by name.
    jobject loader = nullptr;
    jclass c_class = nullptr, c_string = nullptr, c_boolean = nullptr, c_integer = nullptr, c_long = nullptr,
           c_float = nullptr, c_double = nullptr, c_short = nullptr, c_byte = nullptr, c_character = nullptr,
           c_method = nullptr, c_object = nullptr, c_proxy = nullptr;
    jmethodID for_name = nullptr, get_methods = nullptr, class_name = nullptr, get_class_loader = nullptr,
              method_name = nullptr, method_modifiers = nullptr, method_params = nullptr, method_result = nullptr,
              to_string = nullptr, boolean_of = nullptr, integer_of = nullptr, long_of = nullptr, float_of = nullptr,
              double_of = nullptr, boolean_value = nullptr, int_value_of_integer = nullptr, long_value = nullptr,
              float_value = nullptr, double_value = nullptr, short_value = nullptr, byte_value = nullptr,
              char_value = nullptr, proxy_create = nullptr, proxy_prepare = nullptr, proxy_handle_of = nullptr;

    void release_object(std::uint64_t id) {
        jobject ref = nullptr;
        {
            std::lock_guard lock(mutex);
            auto it = objects.find(id);
            // Reached when the bridge went first: its destructor has emptied the map and deleted
            // the references, so a handle that outlives it has nothing left to free.
            if (it == objects.end()) return;
            ref = it->second;
            // Removing the entry under the lock gives the reference to exactly one caller; the JNI
            // work follows once the lock is free.
            objects.erase(it);
        }
        try {
            attach(vm)->DeleteGlobalRef(ref);
        } catch (const std::exception&) {
            // A thread that cannot attach cannot free either; the VM reclaims it when it ends.
        }
    }
};

namespace {

// The game's share in one Java object: the last copy of the JavaObject lets go of it.
struct ObjectHold {
    // A constructor of its own: clang 14 cannot make_shared an aggregate.
    ObjectHold(std::shared_ptr<JniState> s, std::uint64_t i) : state(std::move(s)), id(i) {}
    ObjectHold(const ObjectHold&) = delete;
    ObjectHold& operator=(const ObjectHold&) = delete;
    // Runs on whichever thread drops the last copy, which is why release_object attaches the
    // thread itself.
    ~ObjectHold() { state->release_object(id); }
    std::shared_ptr<JniState> state;
    std::uint64_t id;
};

// What a Java proxy's handle points at: the game-side object and the state to convert values with.
// Freed when Java lets go of the proxy.
struct ProxyHandle {
    // Keeps the converting classes and ids within reach for as long as Java can still call the
    // proxy, even after the bridge is gone.
    std::shared_ptr<JniState> state;
    std::shared_ptr<JavaProxy> proxy;
};

// Takes the slash form of a name, as in "java/lang/String", unlike load_class, which takes dots.
// It is used for the VM's own classes, which FindClass sees from any thread. The local reference
// is left to the caller's frame.
jclass global_class(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    // A failed lookup leaves a Java exception pending. It is dropped without being described,
    // because the toString id that take_exception needs may not be there yet.
    if (!local) {
        env->ExceptionClear();
        throw JavaError(fmt::format("the Java VM has no class {}", name));
    }
    return static_cast<jclass>(env->NewGlobalRef(local));
}

jmethodID method_id(JNIEnv* env, jclass cls, const char* name, const char* signature, bool is_static = false) {
    jmethodID id = is_static ? env->GetStaticMethodID(cls, name, signature) : env->GetMethodID(cls, name, signature);
    if (!id) {
        env->ExceptionClear();
        throw JavaError(fmt::format("the Java VM has no method {}{}", name, signature));
    }
    return id;
}

// "java.lang.IllegalStateException: no fill" for a pending exception, which is cleared; nullopt if none.
std::optional<std::string> take_exception(JNIEnv* env, const JniState& s) {
    if (!env->ExceptionCheck()) return std::nullopt;
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before toString is called, since that is itself a Java call. If toString throws in
    // turn, the second exception is dropped and a fixed text is used.
    env->ExceptionClear();
    auto text = static_cast<jstring>(env->CallObjectMethod(thrown, s.to_string));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        text = nullptr;
    }
    std::string described = text ? to_utf8(env, text) : "an exception that cannot describe itself";
    env->DeleteLocalRef(thrown);
    if (text) env->DeleteLocalRef(text);
    return described;
}

// Must be called with no exception pending. Answers "?" rather than throwing, because it mostly
// serves error messages that are already being built.
std::string class_name_of(JNIEnv* env, const JniState& s, jclass cls) {
    auto name = static_cast<jstring>(env->CallObjectMethod(cls, s.class_name));
    if (take_exception(env, s)) return "?";
    std::string text = to_utf8(env, name);
    env->DeleteLocalRef(name);
    return text;
}

// A local reference to the class of that name from the app's class loader, or nullptr with the reason.
jclass load_class(JNIEnv* env, const JniState& s, std::string_view name, std::string* reason) {
    jstring text = new_string(env, name);
    // JNI_TRUE initializes the class at once, so its static initializer runs here and a failure in
    // it is reported as the reason, just like a class that is missing.
    auto cls = static_cast<jclass>(env->CallStaticObjectMethod(s.c_class, s.for_name, text, JNI_TRUE, s.loader));
    env->DeleteLocalRef(text);
    if (auto thrown = take_exception(env, s)) {
        if (reason) *reason = *thrown;
        return nullptr;
    }
    return cls;
}

// Null gives the null JavaObject and takes no id. Otherwise the object gets its own global
// reference, so the caller's local one may go with its frame.
JavaObject make_handle(JNIEnv* env, const std::shared_ptr<JniState>& state, jobject local) {
    if (!local) return {};
    jobject global = env->NewGlobalRef(local);
    std::uint64_t id;
    {
        std::lock_guard lock(state->mutex);
        id = state->next_id++;
        // The map holds the reference before an ObjectHold with its id exists, so the hold's
        // release finds it.
        state->objects.emplace(id, global);
    }
    return JavaObject{id, std::make_shared<ObjectHold>(state, id)};
}

// The reference is borrowed: it lasts while some copy of the JavaObject does, so the caller must
// keep one until it has finished. Null means the id is unknown here, as it is after the bridge has
// gone.
jobject lookup_object(const JniState& s, const JavaObject& object) {
    std::lock_guard lock(s.mutex);
    auto it = s.objects.find(object.id);
    return it == s.objects.end() ? nullptr : it->second;
}

// ---- values ------------------------------------------------------------------------------------------------

// A Java object as a value: boxes and strings become ours, a proxy of the game its JavaProxy, anything
// else a new handle.
JavaValue from_java(JNIEnv* env, const std::shared_ptr<JniState>& state, jobject value) {
    const JniState& s = *state;
    if (!value) return {};
    JavaValue out;
    // The tests go from type to type until one holds. The box classes are final, so at most one of
    // them can match and their order affects speed, not the result.
    if (env->IsInstanceOf(value, s.c_string)) {
        out = JavaValue(to_utf8(env, static_cast<jstring>(value)));
    } else if (env->IsInstanceOf(value, s.c_integer)) {
        out = JavaValue(static_cast<std::int32_t>(env->CallIntMethod(value, s.int_value_of_integer)));
    } else if (env->IsInstanceOf(value, s.c_boolean)) {
        out = JavaValue(env->CallBooleanMethod(value, s.boolean_value) == JNI_TRUE);
    } else if (env->IsInstanceOf(value, s.c_long)) {
        out = JavaValue(static_cast<std::int64_t>(env->CallLongMethod(value, s.long_value)));
    } else if (env->IsInstanceOf(value, s.c_float)) {
        out = JavaValue(static_cast<float>(env->CallFloatMethod(value, s.float_value)));
    } else if (env->IsInstanceOf(value, s.c_double)) {
        out = JavaValue(static_cast<double>(env->CallDoubleMethod(value, s.double_value)));
    } else if (env->IsInstanceOf(value, s.c_short)) {
        // Short, Byte and Character all widen to int, as the game's values have no narrower type;
        // a Java 'A' arrives as 65. Passing such a value back gives an Integer, not the original
        // box.
        out = JavaValue(static_cast<std::int32_t>(env->CallShortMethod(value, s.short_value)));
    } else if (env->IsInstanceOf(value, s.c_byte)) {
        out = JavaValue(static_cast<std::int32_t>(env->CallByteMethod(value, s.byte_value)));
    } else if (env->IsInstanceOf(value, s.c_character)) {
        // Asked after the plain types because it is a call into Java, not just a type test. A
        // handle other than 0 marks one of our proxies, and the caller gets back the very
        // JavaProxy that was passed in, not a wrapper around it.
        out = JavaValue(static_cast<std::int32_t>(env->CallCharMethod(value, s.char_value)));
    } else if (jlong handle = env->CallStaticLongMethod(s.c_proxy, s.proxy_handle_of, value); handle != 0) {
        out = JavaValue(reinterpret_cast<ProxyHandle*>(handle)->proxy);
    } else {
        out = JavaValue(make_handle(env, state, value));
    }
    // One check covers whichever branch ran; a value read while an exception was raised is thrown
    // away here.
    if (auto thrown = take_exception(env, s)) throw JavaError("reading a Java value: " + *thrown);
    return out;
}

// A Java object standing for the proxy: a new java.lang.reflect.Proxy of its interface.
jobject make_java_proxy(JNIEnv* env, const std::shared_ptr<JniState>& state, const std::shared_ptr<JavaProxy>& proxy) {
    const JniState& s = *state;
    // Java holds this as a plain number, so no C++ owner remains once creation succeeds;
    // native_release deletes it. Each conversion makes a new handle and a new Java object, so
    // passing the same JavaProxy twice gives Java two distinct objects.
    auto* handle = new ProxyHandle{state, proxy};
    jstring name = new_string(env, proxy->interface_name());
    jobject made = env->CallStaticObjectMethod(s.c_proxy, s.proxy_create, name, reinterpret_cast<jlong>(handle), s.loader);
    env->DeleteLocalRef(name);
    if (auto thrown = take_exception(env, s)) {
        delete handle;  // Java never saw it
        throw JavaError(fmt::format("cannot implement {} for the game: {}", proxy->interface_name(), *thrown));
    }
    return made;
}

// A value as a Java object (boxed), a new local reference; nullptr for null.
jobject to_java_object(JNIEnv* env, const std::shared_ptr<JniState>& state, const JavaValue& value) {
    const JniState& s = *state;
    struct Boxer {
        JNIEnv* env;
        const std::shared_ptr<JniState>& state;
        const JniState& s;
        jobject operator()(std::monostate) const { return nullptr; }
        jobject operator()(bool v) const { return env->CallStaticObjectMethod(s.c_boolean, s.boolean_of, v ? JNI_TRUE : JNI_FALSE); }
        jobject operator()(std::int32_t v) const { return env->CallStaticObjectMethod(s.c_integer, s.integer_of, static_cast<jint>(v)); }
        jobject operator()(std::int64_t v) const { return env->CallStaticObjectMethod(s.c_long, s.long_of, static_cast<jlong>(v)); }
        jobject operator()(float v) const { return env->CallStaticObjectMethod(s.c_float, s.float_of, static_cast<jfloat>(v)); }
        jobject operator()(double v) const { return env->CallStaticObjectMethod(s.c_double, s.double_of, static_cast<jdouble>(v)); }
        jobject operator()(const std::string& v) const { return new_string(env, v); }
        jobject operator()(const JavaObject& v) const {
            if (v.is_null()) return nullptr;
            // A handle from another bridge, or one whose bridge has gone, is not in the map and
            // raises an error instead of quietly becoming null.
            jobject ref = lookup_object(s, v);
            if (!ref) throw JavaError(fmt::format("object#{} is not a live Java object of this bridge", v.id));
            // A fresh local reference even though a global exists, so the result is of one sort in
            // every case and can be deleted or returned to Java.
            return env->NewLocalRef(ref);
        }
        jobject operator()(const std::shared_ptr<JavaProxy>& v) const { return v ? make_java_proxy(env, state, v) : nullptr; }
    };
    return std::visit(Boxer{env, state, s}, value.storage());
}

// The type an argument shows in error messages.
std::string type_text(JNIEnv* env, const JniState& s, const JavaValue& value, jobject object) {
    struct Namer {
        JNIEnv* env;
        const JniState& s;
        jobject object;
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(std::int32_t) const { return "int"; }
        std::string operator()(std::int64_t) const { return "long"; }
        std::string operator()(float) const { return "float"; }
        std::string operator()(double) const { return "double"; }
        std::string operator()(const std::string&) const { return "String"; }
        std::string operator()(const JavaObject& v) const {
            if (v.is_null()) return "null";
            // Without a resolved reference there is no class to ask for, so the id is shown
            // instead.
            if (!object) return fmt::format("object#{}", v.id);
            jclass cls = env->GetObjectClass(object);
            std::string name = class_name_of(env, s, cls);
            env->DeleteLocalRef(cls);
            return name;
        }
        std::string operator()(const std::shared_ptr<JavaProxy>& v) const {
            return v ? "proxy<" + v->interface_name() + ">" : "null";
        }
    };
    return std::visit(Namer{env, s, object}, value.storage());
}

// An argument made ready for matching: its object, or the class of its proxy's interface.
struct Prepared {
    // Points into the caller's argument list, which must outlive the call.
    const JavaValue* value = nullptr;
    jobject object = nullptr;      // JavaObject arguments (a global of the state)
    jclass interface = nullptr;    // proxy arguments (a local in the call's frame)
};

// Says whether one argument may go to one parameter. Numbers are not widened: an int fits int,
// Integer, Number or Object but not long, so the game must pass the exact type. resolve counts on
// this strictness, as it does not rank overloads.
bool fits(JNIEnv* env, const JniState& s, const Param& param, const Prepared& arg) {
    const JavaValue& v = *arg.value;
    auto boxed = [&](Kind primitive, jclass box) {
        // JNI takes the narrower class first, the reverse of how Java's own isAssignableFrom
        // reads.
        return param.kind == primitive || (param.kind == Kind::Object && env->IsAssignableFrom(box, param.type));
    };
    if (v.get_if<bool>()) return boxed(Kind::Boolean, s.c_boolean);
    if (v.get_if<std::int32_t>()) return boxed(Kind::Int, s.c_integer);
    if (v.get_if<std::int64_t>()) return boxed(Kind::Long, s.c_long);
    if (v.get_if<float>()) return boxed(Kind::Float, s.c_float);
    if (v.get_if<double>()) return boxed(Kind::Double, s.c_double);
    // What is left is text, objects, proxies and null, none of which can go into a primitive.
    if (param.kind != Kind::Object) return false;
    if (v.get_if<std::string>()) return env->IsAssignableFrom(s.c_string, param.type);
    // Tests the object's actual class, so a handle fits a parameter of any of its superclasses or
    // interfaces.
    if (arg.object) return env->IsInstanceOf(arg.object, param.type);
    if (arg.interface) return env->IsAssignableFrom(arg.interface, param.type);
    // Null fits every reference parameter, so a null argument can make two overloads match, and
    // resolve then refuses the call as ambiguous.
    return true;  // null
}

// Relies on fits having accepted this pair: the pointers from get_if are followed without a test.
// References made here are locals in the frame of resolve_and_call and must last until the Java
// method has returned.
jvalue to_jvalue(JNIEnv* env, const std::shared_ptr<JniState>& state, const Param& param, const Prepared& arg) {
    jvalue out{};
    const JavaValue& v = *arg.value;
    switch (param.kind) {
        case Kind::Boolean: out.z = *v.get_if<bool>() ? JNI_TRUE : JNI_FALSE; break;
        case Kind::Int: out.i = *v.get_if<std::int32_t>(); break;
        case Kind::Long: out.j = *v.get_if<std::int64_t>(); break;
        case Kind::Float: out.f = *v.get_if<float>(); break;
        case Kind::Double: out.d = *v.get_if<double>(); break;
        // An object argument passes its global reference directly; strings, boxes, proxies and
        // null go through to_java_object.
        case Kind::Object: out.l = arg.object ? arg.object : to_java_object(env, state, v); break;
        default: break;  // byte, char and short take no value of ours: never matched
    }
    return out;
}

// `class_id`: the handle of an opened class (static calls), which keys the cache without asking Java for the
// class's name; 0 for the class of an object.
std::shared_ptr<const Candidates> methods_of(JNIEnv* env, JniState& s, jclass cls, std::uint64_t class_id,
                                             std::string_view method, bool is_static) {
    // Opened classes are keyed "#<id>", written on the stack: a call found in the cache allocates nothing.
    char id_text[24];
    // A call on an object has to ask Java for its class's name each time, even when the methods
    // are already cached; an opened class skips that.
    std::string name_of_object_class = class_id ? std::string() : class_name_of(env, s, cls);
    std::string_view class_key = name_of_object_class;
    // The longest key, "#" with the 20 digits of the largest id, takes 21 characters and fits the
    // buffer of 24.
    if (class_id) class_key = std::string_view(id_text, fmt::format_to_n(id_text, sizeof id_text, "#{}", class_id).size);
    {
        std::lock_guard lock(s.mutex);
        if (auto it = s.methods.find(std::tuple{class_key, method, is_static}); it != s.methods.end()) return it->second;
    }
    // The lookup key only borrowed its text from the stack and the caller; the stored one has to
    // own its strings.
    std::tuple<std::string, std::string, bool> key{std::string(class_key), std::string(method), is_static};
    auto found = std::make_shared<Candidates>();
    LocalFrame frame(env, 64);
    // getMethods gives the public methods, inherited ones included, so methods of base classes are
    // found without walking up the hierarchy.
    auto all = static_cast<jobjectArray>(env->CallObjectMethod(cls, s.get_methods));
    if (auto thrown = take_exception(env, s)) {
        throw JavaError("listing the methods of " + class_name_of(env, s, cls) + ": " + *thrown);
    }
    jsize count = env->GetArrayLength(all);
    for (jsize i = 0; i < count; ++i) {
        // A frame for each method keeps a class with hundreds of them from filling the outer
        // frame; it is popped on each continue as well.
        LocalFrame one(env, 16);
        jobject m = env->GetObjectArrayElement(all, i);
        std::string name = to_utf8(env, static_cast<jstring>(env->CallObjectMethod(m, s.method_name)));
        if (name != method) continue;
        bool static_method = (env->CallIntMethod(m, s.method_modifiers) & 0x0008) != 0;  // Modifier.STATIC
        if (static_method != is_static) continue;
        Candidate c;
        // The id outlives the reflected Method object, which goes with this round's frame.
        c.id = env->FromReflectedMethod(m);
        auto params = static_cast<jobjectArray>(env->CallObjectMethod(m, s.method_params));
        jsize n = env->GetArrayLength(params);
        c.text = name + "(";
        for (jsize k = 0; k < n; ++k) {
            auto type = static_cast<jclass>(env->GetObjectArrayElement(params, k));
            Param p;
            p.name = class_name_of(env, s, type);
            p.kind = kind_of(p.name);
            // Made global because the local goes at the end of the round while the cache is used
            // from other calls and threads. Primitives need no class, as fits compares their kind.
            if (p.kind == Kind::Object) p.type = static_cast<jclass>(env->NewGlobalRef(type));
            c.text += (k ? ", " : "") + p.name;
            c.params.push_back(std::move(p));
        }
        c.text += ")";
        auto result = static_cast<jclass>(env->CallObjectMethod(m, s.method_result));
        c.result = kind_of(class_name_of(env, s, result));
        if (auto thrown = take_exception(env, s)) throw JavaError("reading " + c.text + ": " + *thrown);
        found->push_back(std::move(c));
    }
    std::lock_guard lock(s.mutex);
    // Two threads may have listed the same methods at once: the first entry stays (the second's type
    // references stay alive with the cache's lifetime too, harmlessly).
    return s.methods.emplace(std::move(key), std::move(found)).first->second;
}

// A null target selects the static form of the call. The caller must look for a Java exception
// afterwards: after a throw the returned value means nothing. args may be null for a method
// without parameters.
JavaValue run(JNIEnv* env, const std::shared_ptr<JniState>& state, jclass cls, jobject target, const Candidate& c,
              const jvalue* args) {
    JavaValue out;
    switch (c.result) {
        case Kind::Void:
            target ? env->CallVoidMethodA(target, c.id, args) : env->CallStaticVoidMethodA(cls, c.id, args);
            break;
        case Kind::Boolean:
            out = (target ? env->CallBooleanMethodA(target, c.id, args) : env->CallStaticBooleanMethodA(cls, c.id, args)) == JNI_TRUE;
            break;
        case Kind::Byte:
            // Widening keeps the Java value: a byte of -1 stays -1, while a char, being unsigned,
            // gives 0 to 65535.
            out = static_cast<std::int32_t>(target ? env->CallByteMethodA(target, c.id, args) : env->CallStaticByteMethodA(cls, c.id, args));
            break;
        case Kind::Char:
            out = static_cast<std::int32_t>(target ? env->CallCharMethodA(target, c.id, args) : env->CallStaticCharMethodA(cls, c.id, args));
            break;
        case Kind::Short:
            out = static_cast<std::int32_t>(target ? env->CallShortMethodA(target, c.id, args) : env->CallStaticShortMethodA(cls, c.id, args));
            break;
        case Kind::Int:
            out = static_cast<std::int32_t>(target ? env->CallIntMethodA(target, c.id, args) : env->CallStaticIntMethodA(cls, c.id, args));
            break;
        case Kind::Long:
            out = static_cast<std::int64_t>(target ? env->CallLongMethodA(target, c.id, args) : env->CallStaticLongMethodA(cls, c.id, args));
            break;
        case Kind::Float:
            out = static_cast<float>(target ? env->CallFloatMethodA(target, c.id, args) : env->CallStaticFloatMethodA(cls, c.id, args));
            break;
        case Kind::Double:
            out = static_cast<double>(target ? env->CallDoubleMethodA(target, c.id, args) : env->CallStaticDoubleMethodA(cls, c.id, args));
            break;
        case Kind::Object: {
            jobject result = target ? env->CallObjectMethodA(target, c.id, args) : env->CallStaticObjectMethodA(cls, c.id, args);
            // With an exception pending the result must not be inspected, as that takes further
            // JNI calls; it stays null and the caller reports the exception.
            if (!env->ExceptionCheck()) out = from_java(env, state, result);
            break;
        }
    }
    return out;
}

// A short array kept on the stack, on the heap only past `N` (calls of many arguments): most calls,
// including those of every frame, allocate nothing.
template <class T, std::size_t N>
class ArgBuffer {
public:
    explicit ArgBuffer(std::size_t size) : m_size(size) {
        // With N = 8, eight arguments stay in the inline array and nine move to the heap. data()
        // applies the same test, so both must change together.
        if (size > N) m_heap.resize(size);
    }
    T* data() { return m_size > N ? m_heap.data() : m_inline.data(); }
    T& operator[](std::size_t i) { return data()[i]; }

private:
    std::size_t m_size;
    std::array<T, N> m_inline{};
    std::vector<T> m_heap;
};

// Resolves the method among `cls`'s public methods (`class_id` as for methods_of) and returns the one
// that takes these arguments, or throws naming the call.
const Candidate& resolve(JNIEnv* env, JniState& s, jclass cls, std::uint64_t class_id, jobject target,
                         std::string_view method, const std::vector<JavaValue>& args, Prepared* prepared,
                         std::shared_ptr<const Candidates>& candidates) {
    // The shared pointer goes back to the caller because the returned reference points into this
    // list. No target means that static methods are searched, otherwise instance ones.
    candidates = methods_of(env, s, cls, class_id, method, target == nullptr);
    auto matches = [&](const Candidate& c) {
        // The count is compared first, so the loop below can index both lists; with no arguments,
        // prepared is never read and may be null, as in bind_static.
        if (c.params.size() != args.size()) return false;
        for (std::size_t i = 0; i < args.size(); ++i)
            if (!fits(env, s, c.params[i], prepared[i])) return false;
        return true;
    };
    const Candidate* chosen = nullptr;
    std::size_t count = 0;
    for (const Candidate& c : *candidates) {
        if (matches(c)) {
            chosen = chosen ? chosen : &c;
            // Counting goes on past the first match because two matches are an error: nothing
            // ranks overloads. A string passed to a class with both f(Object) and f(String)
            // matches twice and throws.
            ++count;
        }
    }
    if (count == 1) return *chosen;
    // From here on the call has failed, so the cost of building the message is never paid by a
    // call that resolves.
    std::string types;
    for (std::size_t i = 0; i < args.size(); ++i) {
        types += (i ? ", " : "") + type_text(env, s, args[i], prepared[i].object);
    }
    std::string call = fmt::format("{}.{}({})", class_name_of(env, s, cls), method, types);
    const char* which = target ? "" : "static ";
    if (count == 0) throw JavaError(fmt::format("{}: no public {}method takes these arguments", call, which));
    std::string listed;
    for (const Candidate& c : *candidates)
        if (matches(c)) listed += (listed.empty() ? "" : "; ") + c.text;
    throw JavaError(fmt::format("{}: several public {}methods take these arguments: {}", call, which, listed));
}

// Resolves the method among `cls`'s public methods and calls it, on `target` or statically (`class_id` as
// for methods_of).
JavaValue resolve_and_call(JNIEnv* env, const std::shared_ptr<JniState>& state, jclass cls, std::uint64_t class_id,
                           jobject target, std::string_view method, const std::vector<JavaValue>& args) {
    JniState& s = *state;
    // Holds the classes, boxes, strings and proxies made for this call: three arguments ask for
    // room for 32 + 12 = 44 references. It is popped on return and on each throw below.
    LocalFrame frame(env, static_cast<jint>(32 + 4 * args.size()));
    ArgBuffer<Prepared, 8> prepared(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        prepared[i].value = &args[i];
        // A null handle is not looked up; with neither object nor interface set, fits treats it as
        // null.
        if (const auto* object = args[i].get_if<JavaObject>(); object && !object->is_null()) {
            prepared[i].object = lookup_object(s, *object);
            if (!prepared[i].object) {
                throw JavaError(fmt::format("{}.{}: argument {} (object#{}) is not a live Java object of this bridge",
                                            class_name_of(env, s, cls), method, i + 1, object->id));
            }
        } else if (const auto* proxy = args[i].get_if<std::shared_ptr<JavaProxy>>(); proxy && *proxy) {
            // The interface is loaded before a method is chosen, because matching needs its class.
            // The Java proxy itself is made later in to_jvalue, so a call that matches nothing
            // creates no handle.
            std::string reason;
            prepared[i].interface = load_class(env, s, (*proxy)->interface_name(), &reason);
            if (!prepared[i].interface) {
                throw JavaError(fmt::format("{}.{}: no Java interface {} for argument {}: {}", class_name_of(env, s, cls),
                                            method, (*proxy)->interface_name(), i + 1, reason));
            }
        }
    }

    std::shared_ptr<const Candidates> candidates;  // keeps `chosen` alive
    const Candidate& chosen = resolve(env, s, cls, class_id, target, method, args, prepared.data(), candidates);
    ArgBuffer<jvalue, 8> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) values[i] = to_jvalue(env, state, chosen.params[i], prepared[i]);
    JavaValue result = run(env, state, cls, target, chosen, values.data());
    // Checked before the result is used. The error names the chosen overload with its parameter
    // types, not just the method.
    if (auto thrown = take_exception(env, s)) {
        throw JavaError(fmt::format("{}.{} threw {}", class_name_of(env, s, cls), chosen.text, *thrown));
    }
    // Holds no local reference, since an object result already has its own global one, so the
    // frame may go.
    return result;
}

// ---- the native side of com.tumbleroo.bridge.NativeProxy ------------------------------------------------

jobject JNICALL native_invoke(JNIEnv* env, jclass, jlong handle, jstring method, jobjectArray args) {
    auto* h = reinterpret_cast<ProxyHandle*>(handle);
    std::string name = "?";
    try {
        name = to_utf8(env, method);
        std::vector<JavaValue> values;
        // java.lang.reflect.Proxy passes null instead of an empty array for a method without
        // parameters.
        jsize count = args ? env->GetArrayLength(args) : 0;
        values.reserve(static_cast<std::size_t>(count));
        for (jsize i = 0; i < count; ++i) {
            jobject arg = env->GetObjectArrayElement(args, i);
            values.push_back(from_java(env, h->state, arg));
            // Deleted in each round so that a long argument list does not use up the local
            // references of this native call; the value keeps no tie to it.
            env->DeleteLocalRef(arg);
        }
        JavaValue result = h->proxy->invoke(name, values);
        return to_java_object(env, h->state, result);
    } catch (const std::exception& e) {
        log::error(fmt::format("Java proxy {}.{} failed: {}", h->proxy->interface_name(), name, e.what()));
    } catch (...) {
        log::error(fmt::format("Java proxy {}.{} failed", h->proxy->interface_name(), name));
    }
    // Nothing of the game's failure is thrown into the Java caller.
    if (env->ExceptionCheck()) env->ExceptionClear();
    return nullptr;
}

// Ends Java's share in both the state and the game's object. If it was the last one, the JavaProxy
// is destroyed here, on whatever thread Java called from.
void JNICALL native_release(JNIEnv*, jclass, jlong handle) { delete reinterpret_cast<ProxyHandle*>(handle); }

// Fills the state in an order that matters: classes before their methods, toString before the
// first take_exception, the class loader before load_class, and the native methods before any
// proxy can be created. The caller's frame takes the local references.
void load_core(JNIEnv* env, JniState& s, jobject activity) {
    s.c_class = global_class(env, "java/lang/Class");
    s.c_object = global_class(env, "java/lang/Object");
    s.c_string = global_class(env, "java/lang/String");
    s.c_boolean = global_class(env, "java/lang/Boolean");
    s.c_integer = global_class(env, "java/lang/Integer");
    s.c_long = global_class(env, "java/lang/Long");
    s.c_float = global_class(env, "java/lang/Float");
    s.c_double = global_class(env, "java/lang/Double");
    s.c_short = global_class(env, "java/lang/Short");
    s.c_byte = global_class(env, "java/lang/Byte");
    s.c_character = global_class(env, "java/lang/Character");
    s.c_method = global_class(env, "java/lang/reflect/Method");
    s.for_name = method_id(env, s.c_class, "forName", "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;", true);
    s.get_methods = method_id(env, s.c_class, "getMethods", "()[Ljava/lang/reflect/Method;");
    s.class_name = method_id(env, s.c_class, "getName", "()Ljava/lang/String;");
    s.get_class_loader = method_id(env, s.c_class, "getClassLoader", "()Ljava/lang/ClassLoader;");
    s.method_name = method_id(env, s.c_method, "getName", "()Ljava/lang/String;");
    s.method_modifiers = method_id(env, s.c_method, "getModifiers", "()I");
    s.method_params = method_id(env, s.c_method, "getParameterTypes", "()[Ljava/lang/Class;");
    s.method_result = method_id(env, s.c_method, "getReturnType", "()Ljava/lang/Class;");
    // Looked up on Object, so this one id serves every exception, whatever its class.
    s.to_string = method_id(env, s.c_object, "toString", "()Ljava/lang/String;");
    s.boolean_of = method_id(env, s.c_boolean, "valueOf", "(Z)Ljava/lang/Boolean;", true);
    s.integer_of = method_id(env, s.c_integer, "valueOf", "(I)Ljava/lang/Integer;", true);
    s.long_of = method_id(env, s.c_long, "valueOf", "(J)Ljava/lang/Long;", true);
    s.float_of = method_id(env, s.c_float, "valueOf", "(F)Ljava/lang/Float;", true);
    s.double_of = method_id(env, s.c_double, "valueOf", "(D)Ljava/lang/Double;", true);
    s.boolean_value = method_id(env, s.c_boolean, "booleanValue", "()Z");
    s.int_value_of_integer = method_id(env, s.c_integer, "intValue", "()I");
    s.long_value = method_id(env, s.c_long, "longValue", "()J");
    s.float_value = method_id(env, s.c_float, "floatValue", "()F");
    s.double_value = method_id(env, s.c_double, "doubleValue", "()D");
    s.short_value = method_id(env, s.c_short, "shortValue", "()S");
    s.byte_value = method_id(env, s.c_byte, "byteValue", "()B");
    s.char_value = method_id(env, s.c_character, "charValue", "()C");

    // The app's classes come from the activity's class loader: on a thread of our own the VM's default
    // lookup would only see the system's classes.
    jclass activity_class = env->GetObjectClass(activity);
    jobject loader = env->CallObjectMethod(activity_class, s.get_class_loader);
    // The loader is null for a class that came from the VM's boot loader, which could not find the
    // app's classes.
    if (take_exception(env, s) || !loader) throw JavaError("the activity's class loader cannot be read");
    s.loader = env->NewGlobalRef(loader);

    std::string reason;
    jclass proxy = load_class(env, s, k_proxy_class, &reason);
    if (!proxy) throw JavaError(fmt::format("the bridge's Java class {} is not on the class path: {}", k_proxy_class, reason));
    s.c_proxy = static_cast<jclass>(env->NewGlobalRef(proxy));
    s.proxy_create = method_id(env, s.c_proxy, "create",
                               "(Ljava/lang/String;JLjava/lang/ClassLoader;)Ljava/lang/Object;", true);
    s.proxy_handle_of = method_id(env, s.c_proxy, "handleOf", "(Ljava/lang/Object;)J", true);
    s.proxy_prepare = method_id(env, s.c_proxy, "prepare", "(Ljava/lang/String;Ljava/lang/ClassLoader;)V", true);
    // The signatures must agree both with the Java declarations and with the C++ functions: J,
    // String and Object[] are the handle, method and args of native_invoke, after the env and
    // class that JNI adds.
    JNINativeMethod natives[] = {
        {const_cast<char*>("invoke"), const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;"),
         reinterpret_cast<void*>(&native_invoke)},
        {const_cast<char*>("release"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(&native_release)},
    };
    // The 2 is the length of the table above and has to grow with it.
    if (env->RegisterNatives(s.c_proxy, natives, 2) != 0) {
        auto thrown = take_exception(env, s);
        throw JavaError("cannot register the bridge's native methods: " + thrown.value_or("?"));
    }
}

}  // namespace

// ---- the bridge ---------------------------------------------------------------------------------------------

JniJavaBridge::JniJavaBridge(JavaVM* vm, jobject activity) : m_state(std::make_shared<JniState>()) {
    m_state->vm = vm;
    JNIEnv* env = attach(vm);
    if (!activity) throw JavaError("no activity to host the game");
    LocalFrame frame(env, 32);
    load_core(env, *m_state, activity);
    // The bridge's own handle keeps the activity referenced for as long as the bridge lives, and
    // it counts in object_references.
    m_activity = make_handle(env, m_state, activity);
}

JniJavaBridge::~JniJavaBridge() {
    // References are gathered under the lock and deleted after it. Emptying the maps first means
    // that handles released later, m_activity among them, find nothing and do not delete a second
    // time.
    std::vector<jobject> refs;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->open = false;
        for (auto& [id, ref] : m_state->objects) refs.push_back(ref);
        for (auto& [id, cls] : m_state->classes) refs.push_back(cls);
        for (auto& [key, candidates] : m_state->methods) {
            // The parameter classes belong to the cache, so they are freed here with it;
            // primitives have none.
            for (const Candidate& c : *candidates)
                for (const Param& p : c.params)
                    if (p.type) refs.push_back(p.type);
        }
        m_state->objects.clear();
        m_state->classes.clear();
        m_state->class_ids.clear();
        m_state->methods.clear();
    }
    try {
        JNIEnv* env = attach(m_state->vm);
        for (jobject ref : refs) env->DeleteGlobalRef(ref);
    } catch (const std::exception& e) {
        log::warning(std::string("Java bridge: references not freed: ") + e.what());
    }
}

JavaClass JniJavaBridge::find_class(std::string_view name) {
    JniState& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        if (!s.open) return JavaClass{0, std::string(name)};
        // Found classes are answered from the map without touching Java. A missing one is not
        // remembered: each request tries again and logs again.
        if (auto it = s.class_ids.find(name); it != s.class_ids.end()) return JavaClass{it->second, std::string(name)};
    }
    JNIEnv* env = attach(s.vm);
    LocalFrame frame(env, 16);
    std::string reason;
    // Done without the lock, because loading runs static initializers, and Java code run there may
    // call back into the bridge.
    jclass local = load_class(env, s, name, &reason);
    if (!local) {
        log::warning(fmt::format("Java: class {} not found: {}", name, reason));
        // The name stays in the null class so that a later call on it can say which class was
        // missing.
        return JavaClass{0, std::string(name)};
    }
    std::lock_guard lock(s.mutex);
    // Another thread may have loaded the same class in the meantime; its id is used and no second
    // global reference is made.
    if (auto it = s.class_ids.find(name); it != s.class_ids.end()) return JavaClass{it->second, std::string(name)};
    std::uint64_t id = s.next_id++;
    s.classes.emplace(id, static_cast<jclass>(env->NewGlobalRef(local)));
    s.class_ids.emplace(std::string(name), id);
    return JavaClass{id, std::string(name)};
}

void JniJavaBridge::prepare_proxy(std::string_view interface_name) {
    JniState& s = *m_state;
    JNIEnv* env = attach(s.vm);
    LocalFrame frame(env, 8);
    jstring name = new_string(env, interface_name);
    env->CallStaticVoidMethod(s.c_proxy, s.proxy_prepare, name, s.loader);
    // Not fatal: a failure is logged and the game goes on; make_java_proxy does not depend on this
    // step and reports its own errors when the proxy is needed.
    if (auto thrown = take_exception(env, s)) log::warning(fmt::format("Java: no proxy of {} made ahead: {}", interface_name, *thrown));
}

JavaValue JniJavaBridge::call_static(const JavaClass& cls, std::string_view method, std::vector<JavaValue> args) {
    // Told apart from the check below: id 0 means the class was never found, any other unknown id
    // that the handle does not belong to this bridge.
    if (cls.is_null()) throw JavaError(fmt::format("{}.{}: Java class {} not found", cls.name, method, cls.name));
    jclass ref = nullptr;
    {
        std::lock_guard lock(m_state->mutex);
        if (auto it = m_state->classes.find(cls.id); it != m_state->classes.end()) ref = it->second;
    }
    if (!ref) throw JavaError(fmt::format("{}.{}: class handle #{} is not open on this bridge", cls.name, method, cls.id));
    // The id goes along as the cache key, so a repeated static call finds its methods without
    // asking Java for the class's name.
    return resolve_and_call(attach(m_state->vm), m_state, ref, cls.id, nullptr, method, args);
}

JniJavaBridge::StaticCall JniJavaBridge::bind_static(const JavaClass& cls, std::string_view method) {
    jclass ref = nullptr;
    {
        std::lock_guard lock(m_state->mutex);
        if (auto it = m_state->classes.find(cls.id); it != m_state->classes.end()) ref = it->second;
    }
    // Also catches the null class: ids start at 1, so 0 is never in the map.
    if (!ref) throw JavaError(fmt::format("{}.{}: Java class {} not found", cls.name, method, cls.name));
    JNIEnv* env = attach(m_state->vm);
    LocalFrame frame(env, 16);
    std::shared_ptr<const Candidates> candidates;
    // The empty argument list selects the overload without parameters; if there is none, the error
    // comes here and not at the first call.
    const Candidate& chosen = resolve(env, *m_state, ref, cls.id, nullptr, method, {}, nullptr, candidates);
    StaticCall out;
    out.m_state = m_state;
    // Borrowed from the bridge, which deletes it in its destructor, so the bound call is for use
    // while the bridge lives.
    out.m_class = ref;
    // Points at the one candidate but shares ownership of the whole list, so the candidate stays
    // put while the StaticCall exists.
    out.m_method = std::shared_ptr<const void>(candidates, &chosen);
    out.m_name = cls.name + "." + chosen.text;
    return out;
}

// Skips the class lookup, the method cache and the matching, which is the gain over call_static.
// The thread is attached on each call, so it need not be the one that bound it.
JavaValue JniJavaBridge::StaticCall::operator()() const {
    JNIEnv* env = attach(m_state->vm);
    const auto& chosen = *static_cast<const Candidate*>(m_method.get());
    JavaValue result;
    // A void method leaves no local reference behind, so it goes without a frame.
    if (chosen.result == Kind::Void) {
        env->CallStaticVoidMethodA(m_class, chosen.id, nullptr);
    } else {
        LocalFrame frame(env, 8);
        result = run(env, m_state, m_class, nullptr, chosen, nullptr);
    }
    // An exception ends here as a JavaError with the name recorded at binding; without this check
    // it would stay pending into the next JNI call.
    if (auto thrown = take_exception(env, *m_state)) throw JavaError(fmt::format("{} threw {}", m_name, *thrown));
    return result;
}

// Target and arguments are taken by value: these copies keep the Java objects referenced until the
// call returns, even if another thread drops its own handles meanwhile.
JavaValue JniJavaBridge::call(JavaObject target, std::string_view method, std::vector<JavaValue> args) {
    if (target.is_null()) throw JavaError(fmt::format("NullPointerException: {} called on null", method));
    jobject ref = lookup_object(*m_state, target);
    if (!ref) throw JavaError(fmt::format("{} called on object#{}, which is not a live Java object", method, target.id));
    JNIEnv* env = attach(m_state->vm);
    LocalFrame frame(env, 8);
    // The object's actual class, not a declared type, so its public methods can all be reached
    // whichever interface it was handed over as.
    jclass cls = env->GetObjectClass(ref);
    return resolve_and_call(env, m_state, cls, 0, ref, method, args);
}

JavaObject JniJavaBridge::current_activity() { return m_activity; }

// Counts handles, not distinct Java objects, and includes the activity's own.
std::size_t JniJavaBridge::object_references() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->objects.size();
}

JavaVM* JniJavaBridge::vm() const { return m_state->vm; }

}  // namespace engine
