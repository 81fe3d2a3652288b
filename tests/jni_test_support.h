// Shared helpers of the tests that run against the real Java VM: the VM itself and its reference counts.
#pragma once

#if TUMBLEROO_HAS_JNI
#include <jvmti.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/platform/jni_desktop_vm.h"

namespace jni_test {

// The test process's VM, with our Java side and the tests' own classes; nullptr (and the reason) when it
// cannot start.
inline const engine::DesktopJava* java(std::string* error = nullptr) {
    static std::string reason;
    const engine::DesktopJava* vm = engine::start_desktop_java(TUMBLEROO_TEST_JAVA_CLASS_PATH, "com.tumbleroo.game", &reason);
    if (error) *error = reason;
    return vm;
}

// JNI references the VM holds as roots right now: the calling thread's locals (the VM's own threads hold
// some for a moment, the cleaner's inside a proxy's release for one), the globals over every thread.
struct References {
    long locals = 0;
    long globals = 0;
};

constexpr jlong k_counting_thread_tag = 0x7e57;

inline jint JNICALL count_root(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo* info, jlong, jlong, jlong,
                               jlong*, jlong*, jint, void* data) {
    auto* counts = static_cast<References*>(data);
    if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL && info->jni_local.thread_tag == k_counting_thread_tag) ++counts->locals;
    if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL) ++counts->globals;
    return 0;  // roots only: do not follow what they point at
}

inline References count_references(JavaVM* vm) {
    jvmtiEnv* jvmti = nullptr;
    JNIEnv* env = nullptr;
    References counts;
    if (vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK ||
        vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        ADD_FAILURE() << "no JVMTI, or this thread is not attached";
        return counts;
    }
    jvmtiCapabilities wanted{};
    wanted.can_tag_objects = 1;
    EXPECT_EQ(jvmti->AddCapabilities(&wanted), JVMTI_ERROR_NONE);
    jthread self = nullptr;
    EXPECT_EQ(jvmti->GetCurrentThread(&self), JVMTI_ERROR_NONE);
    EXPECT_EQ(jvmti->SetTag(self, k_counting_thread_tag), JVMTI_ERROR_NONE);
    env->DeleteLocalRef(self);  // not among the locals counted
    jvmtiHeapCallbacks callbacks{};
    callbacks.heap_reference_callback = &count_root;
    EXPECT_EQ(jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &counts), JVMTI_ERROR_NONE);
    return counts;
}

}  // namespace jni_test

// A build with the JNI bridge found a JDK: its VM must start, or the test fails saying why.
#define REQUIRE_JAVA_VM()                                                    \
    do {                                                                     \
        std::string why_not;                                                 \
        ASSERT_NE(jni_test::java(&why_not), nullptr) << "no Java VM: " << why_not; \
    } while (false)

#endif
