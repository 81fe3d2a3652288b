// The recording Java bridge: call records, scripted answers and failures, the launch intent, proxy callbacks.
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/recording_java_bridge.h"
#include "sdk_test_support.h"

namespace {

using engine::JavaValue;

// Remembers every call it receives and the thread it came on.
class ProbeProxy final : public engine::JavaProxy {
public:
    // The name given to the base class is the key under which last_proxy() later finds this proxy.
    ProbeProxy() : engine::JavaProxy("com.example.Probe") {}
    JavaValue invoke(std::string_view method, const std::vector<JavaValue>& args) override {
        // Thrown before anything is stored, so a call that explodes leaves no trace in the fields
        // below.
        if (method == "explode") throw std::runtime_error("probe exploded");
        methods.emplace_back(method);
        received = args;
        thread = std::this_thread::get_id();
        // A non-null answer on purpose: null is what the bridge returns for a proxy that threw, so
        // the two outcomes can be told apart.
        return true;
    }
    // Grows with each call, while the two fields below keep only the latest one.
    std::vector<std::string> methods;
    std::vector<JavaValue> received;
    std::thread::id thread;
};

TEST(RecordingJavaBridgeTest, RecordsStaticAndInstanceCallsInOrderWithTheirArguments) {
    engine::RecordingJavaBridge bridge;
    auto cls = bridge.find_class("com.example.Plugin");
    auto activity = bridge.current_activity();

    // Mixes an object, a plain int, a 64-bit integer and a string, to check that each kind of
    // value comes back from the record equal to what was passed.
    bridge.call_static(cls, "start", {activity, 193, std::int64_t{5}, "text"});
    bridge.call(activity, "getPackageName");

    const auto calls = bridge.calls();
    // Two calls only: looking up the class and asking for the activity are not recorded.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].is_static);
    EXPECT_EQ(calls[0].class_name, "com.example.Plugin");
    EXPECT_EQ(calls[0].method, "start");
    EXPECT_EQ(calls[0].args, (std::vector<JavaValue>{activity, 193, std::int64_t{5}, "text"}));
    EXPECT_FALSE(calls[1].is_static);
    // An instance call names no class itself, so the record takes the class from the target
    // object.
    EXPECT_EQ(calls[1].class_name, engine::RecordingJavaBridge::k_activity_class);
    EXPECT_EQ(calls[1].target, activity);
    EXPECT_TRUE(calls[1].args.empty());
}

TEST(RecordingJavaBridgeTest, AnswersFromTheScriptAndThrowsScriptedFailures) {
    engine::RecordingJavaBridge bridge;
    auto cls = bridge.find_class("com.example.Ads");
    // Scripted answers are keyed by class and method together, and serve static and instance calls
    // alike, as the activity's getPackageName below shows.
    bridge.set_result("com.example.Ads", "isExitAdLoaded", true);
    bridge.set_result(engine::RecordingJavaBridge::k_activity_class, "getPackageName", "com.tumbleroo.game");
    bridge.set_error("com.example.Ads", "init", "java.lang.RuntimeException: boom");

    EXPECT_EQ(bridge.call_static(cls, "isExitAdLoaded"), JavaValue(true));
    EXPECT_EQ(bridge.call(bridge.current_activity(), "getPackageName").as_string(), "com.tumbleroo.game");
    // A method without a script is no failure: it answers null, so tests script only the answers
    // they care about.
    EXPECT_TRUE(bridge.call_static(cls, "unscripted").is_null());
    EXPECT_THROW(bridge.call_static(cls, "init"), engine::JavaError);
    // The call that threw counts as well: isExitAdLoaded, getPackageName, unscripted and init make
    // four.
    EXPECT_EQ(bridge.calls().size(), 4u);
}

TEST(RecordingJavaBridgeTest, CallsOnANullObjectOrAClassNeverOpenedFail) {
    engine::RecordingJavaBridge bridge;
    // Default-constructed handles are null. The recording bridge throws on them, unlike the bridge
    // used when there is no Java side, which logs and answers null.
    EXPECT_THROW(bridge.call(engine::JavaObject{}, "getIntent"), engine::JavaError);
    EXPECT_THROW(bridge.call_static(engine::JavaClass{}, "start"), engine::JavaError);
}

TEST(RecordingJavaBridgeTest, TheLaunchIntentHandsOutItsExtraUntilRemoved) {
    engine::RecordingJavaBridge bridge;
    bridge.set_launch_extra("call_back", "d1-1");
    auto intent = bridge.call(bridge.current_activity(), "getIntent").as_object();
    // The intent behind getIntent is the same object launch_intent() returns, so either can be
    // used to look at its extras.
    ASSERT_EQ(intent, bridge.launch_intent());

    EXPECT_TRUE(bridge.call(intent, "hasExtra", {"call_back"}).as_bool());
    EXPECT_EQ(bridge.call(intent, "getStringExtra", {"call_back"}).as_string(), "d1-1");
    // The removal changes the intent's state: hasExtra then answers false, and getStringExtra null
    // instead of an empty string.
    bridge.call(intent, "removeExtra", {"call_back"});
    EXPECT_FALSE(bridge.call(intent, "hasExtra", {"call_back"}).as_bool());
    EXPECT_TRUE(bridge.call(intent, "getStringExtra", {"call_back"}).is_null());
    EXPECT_EQ(bridge.calls().back().class_name, engine::RecordingJavaBridge::k_intent_class);
}

TEST(RecordingJavaBridgeTest, KeepsTheProxiesHandedAcrossAndCallsThemOnTheCallersThread) {
    engine::RecordingJavaBridge bridge;
    auto cls = bridge.find_class("com.example.Ads");
    auto probe = std::make_shared<ProbeProxy>();
    // Passing the proxy as an argument is what makes the bridge remember it; there is no separate
    // registration.
    bridge.call_static(cls, "setListener", {probe});
    EXPECT_EQ(bridge.last_proxy("com.example.Probe"), probe);
    EXPECT_EQ(bridge.last_proxy("com.example.Other"), nullptr);

    JavaValue answer;
    std::thread::id java_thread;
    std::thread java([&] {
        java_thread = std::this_thread::get_id();
        // Runs the proxy on the thread that makes the call. The answer is written there and read
        // by the test only after the join.
        answer = bridge.invoke_proxy(*bridge.last_proxy("com.example.Probe"), "onFinish", {0, ""});
    });
    java.join();

    EXPECT_EQ(probe->methods, std::vector<std::string>{"onFinish"});
    EXPECT_EQ(probe->received, (std::vector<JavaValue>{0, ""}));
    EXPECT_EQ(probe->thread, java_thread);
    EXPECT_EQ(answer, JavaValue(true));
}

TEST(RecordingJavaBridgeTest, AThrowingProxyIsLoggedAndAnsweredWithNull) {
    engine::RecordingJavaBridge bridge;
    // A local object is enough, because invoke_proxy takes the proxy by reference and needs no
    // shared ownership.
    ProbeProxy probe;
    sdk_test::LogCapture log;
    // The exception must not leave invoke_proxy: the caller gets null, and the message goes to the
    // error log.
    EXPECT_TRUE(bridge.invoke_proxy(probe, "explode").is_null());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("probe exploded"), std::string::npos);
}

TEST(NoJavaSideTest, CallsAreLoggedAndAnsweredWithNull) {
    // No scoped bridge is active here, so this is the default one, which has no Java side to talk
    // to.
    engine::JavaBridge& bridge = engine::java_bridge();
    sdk_test::LogCapture log;
    auto cls = bridge.find_class("com.example.Ads");
    EXPECT_TRUE(cls.is_null());
    EXPECT_TRUE(bridge.call_static(cls, "loadAds", {"game_over"}).is_null());
    EXPECT_TRUE(bridge.current_activity().is_null());
    // Three operations were made above, yet together they leave just two lines.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(ScopedJavaBridgeTest, SetsTheCurrentBridgeForItsScope) {
    // Compared by address, as the scope must give back the very same bridge and not merely one of
    // the same kind.
    engine::JavaBridge* before = &engine::java_bridge();
    engine::RecordingJavaBridge bridge;
    {
        engine::ScopedJavaBridge scoped{bridge};
        EXPECT_EQ(&engine::java_bridge(), &bridge);
    }
    EXPECT_EQ(&engine::java_bridge(), before);
}

}  // namespace
