// Native entry of the Android shell: installs the JNI host bridge over the host activity
// and binds its nativeOnResumeCallback when the library is loaded.
#include <jni.h>

#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/JniHostBridge.h"

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    constexpr const char* kHostClass = "com/example/busride/HostActivity";
    auto bridge = eng::JniHostBridge::create(vm, kHostClass);
    if (!bridge) {
        eng::log("host: class %s not found; host calls fall back", kHostClass);
        return JNI_VERSION_1_6;
    }
    jclass cls = env->FindClass(kHostClass);
    if (cls) {
        eng::JniHostBridge::registerNatives(env, cls);
        env->DeleteLocalRef(cls);
    }
    eng::HostBridge::setShared(std::move(bridge));
    return JNI_VERSION_1_6;
}
