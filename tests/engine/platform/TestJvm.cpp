#include "tests/engine/platform/TestJvm.h"

#ifdef ENG_HAVE_JNI
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/JniString.h"

#if defined(__SANITIZE_ADDRESS__)
// The JVM takes SIGSEGV for its own null checks and safepoints: leave that signal to it.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1";
}
// The JVM is never torn down; what it allocated for itself is not ours to report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}
#endif
#if defined(__SANITIZE_THREAD__)
// The JVM is not built for the race detector: its own lock-free internals look like races.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libjvm.so\n";
}
#endif

namespace eng::test {

JavaVM* testJvm() {
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + BUSRIDE_JNI_CLASSES;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},  // misuse of JNI ends the process
            {const_cast<char*>("-Xrs"), nullptr},         // leave the process's signals alone
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* made = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &args) != JNI_OK) std::abort();
        return made;
    }();
    return vm;
}

JNIEnv* testEnv() {
    JNIEnv* env = nullptr;
    testJvm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

jclass hostClass(const char* name) {
    jclass c = testEnv()->FindClass(name);
    if (testEnv()->ExceptionCheck() || !c) {
        testEnv()->ExceptionClear();
        ADD_FAILURE() << "no test class " << name;
    }
    return c;
}

namespace {

jmethodID logMethod(JNIEnv* env, jclass log, const char* name, const char* signature) {
    jmethodID m = env->GetStaticMethodID(log, name, signature);
    EXPECT_NE(m, nullptr) << name;
    return m;
}

}  // namespace

std::string takeHostCalls() {
    JNIEnv* env = testEnv();
    jclass log = hostClass("HostCallLog");
    auto text = static_cast<jstring>(
        env->CallStaticObjectMethod(log, logMethod(env, log, "take", "()Ljava/lang/String;")));
    EXPECT_FALSE(env->ExceptionCheck());
    std::string calls = jni::toUtf8(env, text);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(log);
    return calls;
}

int reachableTracked() {
    JNIEnv* env = testEnv();
    jclass log = hostClass("HostCallLog");
    const jint n = env->CallStaticIntMethod(log, logMethod(env, log, "reachableTracked", "()I"));
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(log);
    return n;
}

}  // namespace eng::test
#endif
