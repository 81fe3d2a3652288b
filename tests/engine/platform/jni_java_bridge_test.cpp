// The JNI bridge against the real Java VM: method resolution, values, failures, references, proxies.
#include <gtest/gtest.h>

#if TUMBLEROO_HAS_JNI
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/io/log.h"
#include "engine/platform/jni_java_bridge.h"
#include "jni_test_support.h"

namespace {

using engine::JavaError;
using engine::JavaObject;
using engine::JavaValue;

// Class names go in and come out in Java's dotted form. The tests below build expected messages
// from them, such as k_probe + ".fail(java.lang.String)", so an error text that printed JNI's
// slashed form would not match.
constexpr const char* k_probe = "com.tumbleroo.bridgetest.Probe";
constexpr const char* k_callback = "com.tumbleroo.bridgetest.Callback";

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to stay first: the next lines dereference the pointer that java() returns.
        REQUIRE_JAVA_VM();
        const engine::DesktopJava* java = jni_test::java();
        bridge = std::make_unique<engine::JniJavaBridge>(java->vm, java->activity);
        probe = bridge->find_class(k_probe);
        // A fatal failure in SetUp keeps the test body from running, so no test has to check the
        // class again before it calls through it.
        ASSERT_FALSE(probe.is_null());
    }

    // The fallback text makes a result of another type fail the comparison visibly, where an empty
    // string could pass for a real answer. A JavaError from the call goes through to the test.
    std::string call_text(std::string_view method, std::vector<JavaValue> args) {
        return bridge->call_static(probe, method, std::move(args)).as_string("<not a string>");
    }

    // Declared before the class handle, so it is destroyed after it: members go in reverse order.
    std::unique_ptr<engine::JniJavaBridge> bridge;
    engine::JavaClass probe;
};

// A game-side Callback: answers "call" with its text and the calls it has seen, or throws when told.
class Answerer final : public engine::JavaProxy {
public:
    // The interface name is what the bridge matches against Java parameter types. It also appears
    // in messages, as proxy<com.tumbleroo.bridgetest.Callback>.
    Answerer() : engine::JavaProxy(k_callback) {}

    JavaValue invoke(std::string_view method, const std::vector<JavaValue>& args) override {
        // Java may call from a thread of its own, so the fields are written under the lock. The
        // tests read them without it, but only after the call that led here has returned.
        std::lock_guard lock(mutex);
        thread = std::this_thread::get_id();
        // Counted before the throw below, so a call that fails is counted as well.
        ++calls;
        if (throws) throw std::runtime_error("handler broke");
        // "count" has to answer with an int, because Java reads a primitive from it: 41 comes back
        // as 42. A missing argument makes at(0) throw, which leaves the handler in the same way as
        // the deliberate failure above.
        if (method == "count") return JavaValue(args.at(0).as_int() + 1);
        return JavaValue("got " + args.at(0).as_string());
    }

    std::mutex mutex;
    std::thread::id thread;
    int calls = 0;
    bool throws = false;
};

// The Java methods answer with the parameter types of the overload that ran, so the text proves
// the choice. The C++ type alone decides: 7 as int32_t gives "int 7" and 7 as int64_t gives "long
// 7", which is why the cases spell their integer types out. In "Callback got ?" the second half
// comes from Answerer, so that overload really called the proxy.
TEST_F(JniBridgeTest, ChoosesTheOverloadByArgumentTypes) {
    JavaObject holder = bridge->call_static(probe, "make", {"h"}).as_object();
    struct Case {
        const char* method;
        std::vector<JavaValue> args;
        std::string expected;
    };
    const Case cases[] = {
        {"pick", {std::int32_t{7}}, "int 7"},
        {"pick", {std::int64_t{7}}, "long 7"},
        {"pick", {1.5f}, "float 1.5"},
        {"pick", {2.25}, "double 2.25"},
        {"pick", {true}, "boolean true"},
        {"pick", {"seven"}, "String seven"},
        {"pick", {std::int32_t{3}, "x"}, "int,String 3 x"},
        {"pick", {holder}, "Holder h"},
        {"pick", {std::make_shared<Answerer>()}, "Callback got ?"},
        // Boxes fit reference parameters the box is an instance of.
        {"boxed", {std::int32_t{5}}, "Integer 5"},
        {"number", {std::int64_t{5}}, "Number Long"},
        {"number", {2.0}, "Number Double"},
        {"any", {false}, "Boolean"},
        {"any", {"s"}, "String"},
        {"any", {JavaValue()}, "null"},
        {"any", {holder}, "Holder"},
        // Text crosses as UTF-16, not as JNI's modified UTF-8: characters beyond the first plane survive.
        {"echo", {"héllo → 🎵 \xF0\x9F\x8E\xB6"}, "héllo → 🎵 🎶"},
    };
    for (const Case& c : cases) {
        // Traced by the expected text, since many cases share the method name "pick".
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(call_text(c.method, c.args), c.expected);
    }
}

TEST_F(JniBridgeTest, ResultsComeBackAsTheirOwnTypes) {
    // 2 to the 40th has no bits in its low 32, so a long cut down to an int on the way back would
    // show up as 0.
    EXPECT_EQ(bridge->call_static(probe, "big"), JavaValue(std::int64_t{1} << 40));
    EXPECT_EQ(bridge->call_static(probe, "half", {3.0}), JavaValue(1.5));
    EXPECT_EQ(bridge->call_static(probe, "not", {false}), JavaValue(true));
    EXPECT_TRUE(bridge->call_static(probe, "nothing").is_null());
    JavaObject holder = bridge->call_static(probe, "make", {"kept"}).as_object();
    ASSERT_FALSE(holder.is_null());
    EXPECT_EQ(bridge->call(holder, "value").as_string(), "kept");
    // The first part is the text given to "make", so the call reached this very object; the rest
    // shows both arguments arriving in order.
    EXPECT_EQ(bridge->call(holder, "join", {"b", std::int32_t{2}}).as_string(), "kept:b:2");
}

// Resolution must fail both when no overload fits and when more than one does, rather than pick
// one. Each case lists fragments of the message, looked for separately, so the wording between
// them may change without breaking the test.
TEST_F(JniBridgeTest, NoMatchOrSeveralMatchesNameClassMethodAndArgumentTypes) {
    struct Case {
        const char* method;
        std::vector<JavaValue> args;
        std::vector<std::string> in_message;
    };
    // A null has no type of its own and fits every overload with a single reference parameter.
    // "pick" has several of those, so it is ambiguous there, while "any" took a null without
    // trouble in the overload test.
    const Case cases[] = {
        {"pick", {std::int32_t{1}, std::int32_t{2}}, {k_probe, ".pick(int, int)", "no public static method"}},
        {"nosuch", {"x"}, {k_probe, ".nosuch(String)", "no public static method"}},
        // No widening: an int is not a long or a double.
        {"half", {std::int32_t{4}}, {".half(int)", "no public static method"}},
        {"twice", {"x"}, {".twice(String)", "several", "twice(java.lang.String)", "twice(java.lang.CharSequence)"}},
        {"pick", {JavaValue()}, {".pick(null)", "several"}},
        {"pick", {std::make_shared<Answerer>(), "x"}, {".pick(proxy<com.tumbleroo.bridgetest.Callback>, String)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        try {
            bridge->call_static(probe, c.method, c.args);
            // Reached only when the call did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (const JavaError& e) {
            for (const std::string& part : c.in_message) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}

// A failed lookup is not an error in itself: it gives a null class that still carries the name
// asked for. The first call through it throws, and can then say which class was missing.
TEST_F(JniBridgeTest, MissingClassesAndBadTargetsAreClearErrors) {
    engine::JavaClass missing = bridge->find_class("com.tumbleroo.nowhere.Gone");
    EXPECT_TRUE(missing.is_null());
    EXPECT_EQ(missing.name, "com.tumbleroo.nowhere.Gone");
    try {
        bridge->call_static(missing, "loadAds", {"start_app"});
        ADD_FAILURE() << "no error";
    } catch (const JavaError& e) {
        EXPECT_NE(std::string(e.what()).find("com.tumbleroo.nowhere.Gone.loadAds: Java class com.tumbleroo.nowhere.Gone not found"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(bridge->call(JavaObject{}, "getIntent"), JavaError);
    // A handle number the test made up, not one the bridge gave out. It has to be refused as a
    // target here and as an argument in the next line, before anything reaches JNI with it.
    EXPECT_THROW(bridge->call(JavaObject{987654}, "getIntent"), JavaError);
    EXPECT_THROW(bridge->call_static(probe, "pick", {JavaObject{987654}}), JavaError);
}

// While a Java exception is pending, JNI permits hardly any other call on that thread. The bridge
// therefore has to read the exception's text, clear it and only then throw in C++.
TEST_F(JniBridgeTest, AJavaExceptionBecomesAJavaErrorAndIsCleared) {
    try {
        bridge->call_static(probe, "fail", {"no fill today"});
        ADD_FAILURE() << "no error";
    } catch (const JavaError& e) {
        EXPECT_NE(std::string(e.what()).find("java.lang.IllegalStateException: no fill today"), std::string::npos) << e.what();
        // The signature has full Java type names here, unlike the short "String" in the messages
        // about methods that were not found.
        EXPECT_NE(std::string(e.what()).find(std::string(k_probe) + ".fail(java.lang.String)"), std::string::npos);
    }
    // Nothing is left pending: the next call works.
    EXPECT_EQ(call_text("echo", {"after"}), "after");
}

// bind_static looks the method up once and returns something callable without arguments. Skipping
// the lookup must not change what a caller sees: the same values, the same JavaError with the
// method's name, and no exception left pending.
TEST_F(JniBridgeTest, StaticCallsKeptByTheirMethodIdRunAndFailLikeCallsByName) {
    engine::JniJavaBridge::StaticCall tick = bridge->bind_static(probe, "tick");
    engine::JniJavaBridge::StaticCall ticks = bridge->bind_static(probe, "ticks");
    // The count is kept on the Java side and need not be zero here, so the checks are relative to
    // this first reading.
    const std::int32_t before = ticks().as_int(-1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tick().is_null());
    EXPECT_EQ(ticks(), JavaValue(before + 3));

    // This switch stays set in Java until it is turned off below; left on, each later tick would
    // throw.
    bridge->call_static(probe, "breakTicks", {true});
    try {
        tick();
        ADD_FAILURE() << "no error";
    } catch (const JavaError& e) {
        EXPECT_NE(std::string(e.what()).find(std::string(k_probe) + ".tick() threw java.lang.IllegalStateException: tick broke"),
                  std::string::npos)
            << e.what();
    }
    bridge->call_static(probe, "breakTicks", {false});
    tick();  // nothing left pending
    // Three ticks before the failure and one after it: the tick that threw did not count.
    EXPECT_EQ(ticks(), JavaValue(before + 4));

    // Only methods a call by name would find without arguments can be kept.
    EXPECT_THROW(bridge->bind_static(probe, "nosuch"), JavaError);
    // The method exists but needs a String, so a call without arguments would not find it.
    EXPECT_THROW(bridge->bind_static(probe, "echo"), JavaError);
    // A missing class is refused when the call is bound, not when it is first made.
    EXPECT_THROW(bridge->bind_static(bridge->find_class("com.tumbleroo.nowhere.Gone"), "tick"), JavaError);
}

TEST_F(JniBridgeTest, TheActivityAnswersAsThePhonesWould) {
    JavaObject activity = bridge->current_activity();
    ASSERT_FALSE(activity.is_null());
    EXPECT_EQ(bridge->call(activity, "getPackageName").as_string(), "com.tumbleroo.game");
    JavaObject intent = bridge->call(activity, "getIntent").as_object();
    // An extra that is absent is an ordinary answer, false here and null from getStringExtra, and
    // not a JavaError.
    EXPECT_EQ(bridge->call(intent, "hasExtra", {"call_back"}), JavaValue(false));
    EXPECT_TRUE(bridge->call(intent, "getStringExtra", {"call_back"}).is_null());
    EXPECT_FALSE(bridge->call(activity, "getApplicationContext").as_object().is_null());
}

TEST_F(JniBridgeTest, ProxiesAnswerSynchronouslyOnTheCallingJavaThread) {
    auto answerer = std::make_shared<Answerer>();
    EXPECT_EQ(call_text("callListener", {answerer, "a"}), "got a");
    // Java calls the listener on the thread that called into Java, so the handler sees the test's
    // own thread.
    EXPECT_EQ(answerer->thread, std::this_thread::get_id());
    EXPECT_EQ(bridge->call_static(probe, "countListener", {answerer, std::int32_t{41}}), JavaValue(std::int32_t{42}));

    // From a thread Java made: the handler runs there, and Java waits for its answer.
    EXPECT_EQ(call_text("callFromThread", {answerer, "b"}), "got b@probe-thread");
    EXPECT_NE(answerer->thread, std::this_thread::get_id());
    // One "callListener", one "countListener" and one "callFromThread", each reaching the handler
    // exactly once.
    EXPECT_EQ(answerer->calls, 3);
}

// Preparing a proxy class is separate from making a proxy object, and may happen on a thread that
// is gone by the time the first object crosses.
TEST_F(JniBridgeTest, ProxyClassesMadeAheadOnAnotherThreadServeTheProxiesThatCrossLater) {
    std::vector<std::string> warnings;
    std::mutex mutex;
    int id = engine::log::subscribe([&](engine::LogLevel level, const std::string& line) {
        // The subscriber runs on the thread that logs, here the one preparing the classes.
        std::lock_guard lock(mutex);
        if (level == engine::LogLevel::Warning) warnings.push_back(line);
    });
    std::thread ahead([&] {
        bridge->prepare_proxy(k_callback);
        bridge->prepare_proxy("com.tumbleroo.bridgetest.NoSuchInterface");
    });
    // Joined before unsubscribing, so the warning cannot come too late to be seen, and the vector
    // can then be read without the lock.
    ahead.join();
    engine::log::unsubscribe(id);
    // An interface that is not there costs a warning, not the bridge.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no proxy of com.tumbleroo.bridgetest.NoSuchInterface made ahead"), std::string::npos)
        << warnings[0];

    auto answerer = std::make_shared<Answerer>();
    EXPECT_EQ(call_text("callListener", {answerer, "a"}), "got a");
    EXPECT_EQ(call_text("callFromThread", {answerer, "b"}), "got b@probe-thread");
    EXPECT_EQ(answerer->calls, 2);
}

// Records every call: "name(args);" in the order they came.
class Recorder final : public engine::JavaProxy {
public:
    explicit Recorder(std::string interface_name) : engine::JavaProxy(std::move(interface_name)) {}

    // Writes a call as text that can be compared with Java's own account: an int argument 0 to
    // "count" becomes "count(0);", and other arguments are taken as strings, as in "call(a0);".
    JavaValue invoke(std::string_view method, const std::vector<JavaValue>& args) override {
        calls += std::string(method) + "(";
        for (std::size_t i = 0; i < args.size(); ++i)
            calls += (i ? "," : "") + (args[i].get_if<std::int32_t>() ? std::to_string(args[i].as_int()) : args[i].as_string());
        calls += ");";
        // A null answer will do for each method: where Java expects a primitive, it reads as zero.
        return {};
    }

    std::string calls;
};

TEST_F(JniBridgeTest, OurListenerInterfacesPassEveryCallOnByItsNameAndArgumentsWithoutAJdkProxy) {
    // Their objects are written out on the Java side (a JDK proxy is slow to make at start): each method must
    // arrive as itself. Any other interface is still a java.lang.reflect.Proxy.
    for (const char* name : {"com.tumbleroo.services.SDKListener", "com.tumbleroo.services.ads.AdsListener",
                             "com.tumbleroo.services.ads.RewardedListener", "com.tumbleroo.services.ads.AdDisplay"}) {
        SCOPED_TRACE(name);
        bridge->prepare_proxy(name);
        auto recorder = std::make_shared<Recorder>(name);
        // Java makes the calls and returns its own list of them, so the C++ side need not repeat
        // the methods of each interface.
        const std::string called = call_text("callEveryMethod", {recorder, name});
        EXPECT_GE(called.find(';'), 1u) << called;
        // Equality checks names, arguments and order at once. It also rules out the ":jdk-proxy"
        // ending that the last check expects for an ordinary interface, since the recorder never
        // writes it.
        EXPECT_EQ(recorder->calls, called);
    }
    auto other = std::make_shared<Recorder>(k_callback);
    EXPECT_EQ(call_text("callEveryMethod", {other, k_callback}), "call(a0);count(0);:jdk-proxy");
}

TEST_F(JniBridgeTest, AHandlerOnAJavaThreadMayCallTheBridgeAgain) {
    // The handler answers with what a call back into Java gave it, as an owner reading a value would.
    class Asker final : public engine::JavaProxy {
    public:
        Asker(engine::JavaBridge& bridge, engine::JavaClass probe)
            : engine::JavaProxy(k_callback), m_bridge(bridge), m_probe(std::move(probe)) {}
        // Runs on Java's thread while the test's thread is still inside its own call_static. A
        // bridge that held a lock across a call into Java would hang here.
        JavaValue invoke(std::string_view, const std::vector<JavaValue>& args) override {
            return m_bridge.call_static(m_probe, "echo", {"echo of " + args.at(0).as_string()});
        }

    private:
        // A reference is enough: the fixture keeps the bridge alive for the whole test body.
        engine::JavaBridge& m_bridge;
        engine::JavaClass m_probe;
    };
    auto asker = std::make_shared<Asker>(*bridge, probe);
    EXPECT_EQ(call_text("callFromThread", {asker, "c"}), "echo of c@probe-thread");
}

// A C++ exception must not unwind through the VM's frames, so it has to stop inside the bridge.
// What remains of it is one error line in the log and an empty answer to Java.
TEST_F(JniBridgeTest, AHandlerThatThrowsIsLoggedAndJavaSeesNull) {
    auto answerer = std::make_shared<Answerer>();
    answerer->throws = true;
    std::vector<std::string> errors;
    std::mutex mutex;
    int id = engine::log::subscribe([&](engine::LogLevel level, const std::string& line) {
        std::lock_guard lock(mutex);
        if (level == engine::LogLevel::Error) errors.push_back(line);
    });
    JavaValue direct, threaded, counted;
    EXPECT_NO_THROW(direct = bridge->call_static(probe, "callListener", {answerer, "x"}));
    EXPECT_NO_THROW(threaded = bridge->call_static(probe, "callFromThread", {answerer, "y"}));
    // A primitive answer the handler could not give reads as zero in Java, not as an exception there.
    EXPECT_NO_THROW(counted = bridge->call_static(probe, "countListener", {answerer, std::int32_t{1}}));
    engine::log::unsubscribe(id);
    EXPECT_TRUE(direct.is_null());
    // Java joined its null answer with the thread's name, so the calling Java code ran on to its
    // end.
    EXPECT_EQ(threaded.as_string(), "null@probe-thread");
    EXPECT_EQ(counted, JavaValue(std::int32_t{0}));
    // One line for each of the three failed calls, the one on Java's thread included.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Java proxy com.tumbleroo.bridgetest.Callback.call failed: handler broke"), std::string::npos)
        << errors[0];
}

// JNI's environment pointer belongs to a single thread, and a thread started in C++ has none until
// it is attached to the VM. The bridge has to do that itself.
TEST_F(JniBridgeTest, ThreadsOfOurOwnAreAttachedOnTheirFirstCall) {
    std::string answer;
    std::thread worker([&] { answer = call_text("echo", {"from a worker"}); });
    worker.join();
    EXPECT_EQ(answer, "from a worker");
}

// Local references are freed when native code returns to Java, which a thread that came from C++
// does not do. Whatever the bridge forgets to delete would pile up with each call, so the loop
// mixes plain results, objects, proxies and exceptions.
TEST_F(JniBridgeTest, TenThousandCallsLeaveTheLocalReferencesWhereTheyWere) {
    JavaVM* vm = bridge->vm();
    auto answerer = std::make_shared<Answerer>();
    JavaObject holder = bridge->call_static(probe, "make", {"h"}).as_object();
    JavaObject activity = bridge->current_activity();
    // Counted after the holder and the activity were fetched, so that only what the loop leaves
    // behind can make a difference.
    jni_test::References before = jni_test::count_references(vm);
    for (int i = 0; i < 10000; ++i) {
        switch (i % 5) {
            case 0: bridge->call_static(probe, "pick", {std::int32_t{i}, "text"}); break;
            case 1: bridge->call(holder, "join", {"b", std::int32_t{i}}); break;
            case 2: bridge->call(activity, "getIntent"); break;  // an object result, let go at once
            case 3: bridge->call_static(probe, "callListener", {answerer, "x"}); break;
            case 4:
                try {
                    // The failing path has references of its own to drop, such as the exception
                    // object.
                    bridge->call_static(probe, "fail", {"x"});
                } catch (const JavaError&) {
                }
                break;
        }
    }
    jni_test::References after = jni_test::count_references(vm);
    EXPECT_EQ(after.locals, before.locals);
    // 10000 calls over five cases make 2000 for the listener.
    EXPECT_EQ(answerer->calls, 2000);
}

TEST_F(JniBridgeTest, HandlesLetGoOfTheirJavaObjectWhenTheLastCopyGoes) {
    std::size_t at_start = bridge->object_references();
    auto make_and_let_go = [&] {
        JavaObject holder = bridge->call_static(probe, "make", {"a"}).as_object();
        JavaObject copy = holder;
        // Two handles, one reference: copies share it rather than each taking their own.
        EXPECT_EQ(bridge->object_references(), at_start + 1);
        holder = JavaObject{};
        EXPECT_EQ(bridge->object_references(), at_start + 1);  // the copy still holds it
        // The last copy may go on any thread.
        std::thread([moved = std::move(copy)]() mutable { moved = JavaObject{}; }).join();
    };
    make_and_let_go();  // once first: the bridge keeps what it learnt of the method for good
    long globals_at_start = jni_test::count_references(bridge->vm()).globals;
    make_and_let_go();
    // This count is compared with the one from before the first round, the globals below with the
    // one from after it, because only the globals include what is kept about the method.
    EXPECT_EQ(bridge->object_references(), at_start);
    EXPECT_EQ(jni_test::count_references(bridge->vm()).globals, globals_at_start);
}

TEST_F(JniBridgeTest, AProxyJavaLetsGoOfIsReleased) {
    // Watches without owning: once the inner block ends, only the Java side can still keep the
    // handler alive.
    std::weak_ptr<Answerer> watched;
    {
        auto answerer = std::make_shared<Answerer>();
        watched = answerer;
        call_text("callListener", {answerer, "once"});
    }
    // Java's collector and cleaner run on their own time: give them a few rounds.
    for (int i = 0; i < 100 && !watched.expired(); ++i) {
        bridge->call_static(probe, "collect");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(watched.expired());
}

}  // namespace

#else

// Keeps the suite's name in the results of such a build, shown as skipped. A plain TEST may use
// the name here because the fixture of that name is not compiled in this branch; GoogleTest does
// not allow both in one suite.
TEST(JniBridgeTest, NeedsAJdk) { GTEST_SKIP() << "built without a JDK: the JNI bridge is not part of this build"; }

#endif
