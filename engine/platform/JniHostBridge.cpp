/*
 * Forwards each bridge request to a Java method through a short-lived JniMethodCall, built from
 * the current thread's JNIEnv and the stored class. Page requests share openPage, which also
 * reports the result to the page counter. In the other direction, nativeOnResumeCallback finds the
 * live bridge through resumeTarget, which is guarded by resumeMutex because that call may come
 * from another thread.
 */
#include "engine/platform/JniHostBridge.h"

#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/JniMethodCall.h"

namespace eng {

namespace {

// The bridge that receives the host's resume calls, which arrive on the host's thread.
std::mutex resumeMutex;
// Only the newest bridge is remembered; destroying it leaves null and does not bring back an
// earlier one.
JniHostBridge* resumeTarget = nullptr;

}  // namespace

// The global reference keeps the class usable after the caller's local reference is gone and from
// other threads. If it cannot be made, class_ stays null and the calls return their fallbacks.
JniHostBridge::JniHostBridge(JavaVM* vm, jclass hostClass) : vm_(vm) {
    if (JNIEnv* e = env(); e && hostClass) class_ = static_cast<jclass>(e->NewGlobalRef(hostClass));
    std::lock_guard<std::mutex> lock(resumeMutex);
    resumeTarget = this;
}

std::unique_ptr<JniHostBridge> JniHostBridge::create(JavaVM* vm, const char* className) {
    JNIEnv* e = nullptr;
    // GetEnv alone does not attach the thread, so a detached one ends here with null.
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) != JNI_OK) return nullptr;
    jclass found = e->FindClass(className);
    if (e->ExceptionCheck() || !found) {
        // A failed FindClass leaves an exception pending, which must be cleared before further JNI
        // calls.
        e->ExceptionClear();
        logError("JniHostBridge: no host class %s", className);
        return nullptr;
    }
    auto bridge = std::make_unique<JniHostBridge>(vm, found);
    // The bridge has its own global reference by now, so the local one can go.
    e->DeleteLocalRef(found);
    return bridge;
}

JniHostBridge::~JniHostBridge() {
    {
        // Taking the lock waits for a resume call already in progress, and clearing the target
        // stops later ones from reaching a bridge being destroyed.
        std::lock_guard<std::mutex> lock(resumeMutex);
        if (resumeTarget == this) resumeTarget = nullptr;
    }
    if (JNIEnv* e = env(); e && class_) e->DeleteGlobalRef(class_);
}

// May return null, for instance for an unsupported JNI version; JniMethodCall accepts that and
// gives the fallback.
JNIEnv* JniHostBridge::env() const {
    JNIEnv* e = nullptr;
    if (!vm_) return nullptr;
    const jint rc = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (rc == JNI_OK) return e;
    // A daemon thread, so that a main thread still attached never holds the VM open at exit.
    if (rc == JNI_EDETACHED &&
        vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&e), nullptr) == JNI_OK) {
        return e;
    }
    return nullptr;
}

bool JniHostBridge::isWifiConnected() {
    return JniMethodCall(env(), class_, "isWifiConnectedJNI", "()Z").callBoolean(false);
}

bool JniHostBridge::isNetworkConnected() {
    // The name must match the Java method letter for letter, including the capital W; a mismatch
    // shows up only at run time, as a warning and the fallback.
    return JniMethodCall(env(), class_, "isNetWorkConnectedJNI", "()Z").callBoolean(true);
}

int JniHostBridge::getVersionCode(int fallback) {
    return JniMethodCall(env(), class_, "getVersionCodeJni", "()I").callInt(fallback);
}

std::string JniHostBridge::getPackageID() {
    return JniMethodCall(env(), class_, "getPackageID", "()Ljava/lang/String;").callString("");
}

// With an argument it looks for "(Ljava/lang/String;)Z" and then "(Ljava/lang/String;)V"; with
// null, "()Z" and then "()V". Once the boolean form is found its answer is final, so an exception
// in it counts as not opened and the void form is not tried.
bool JniHostBridge::openPage(const char* name, const std::string* argument) {
    JNIEnv* e = env();
    {
        // The lookup is quiet because a host with only the void form is normal. The inner scope
        // releases these references before the second lookup.
        JniMethodCall answering(e, class_, name, argument ? "(Ljava/lang/String;)Z" : "()Z", true);
        if (answering)
            return notePageOpened(argument ? answering.callBoolean(*argument, false)
                                           : answering.callBoolean(false));
    }
    JniMethodCall plain(e, class_, name, argument ? "(Ljava/lang/String;)V" : "()V");
    return notePageOpened(argument ? plain.callVoid(*argument) : plain.callVoid());
}

bool JniHostBridge::showWebView(const std::string& url) {
    return openPage("showWebViewJNI", &url);
}

bool JniHostBridge::moveWebView(const std::string& url) {
    return openPage("moveWebView", &url);
}

bool JniHostBridge::moveAppStore(const std::string& storeId) {
    return openPage("moveAppStoreJNI", &storeId);
}

bool JniHostBridge::moveYoutube(const std::string& url) {
    return openPage("moveYoutubeJni", &url);
}

bool JniHostBridge::forceUpdateApp() {
    return openPage("forceUpdateAppJNI", nullptr);
}

bool JniHostBridge::registerNatives(JNIEnv* env, jclass hostClass) {
    // The casts serve jni.h versions whose fields are plain char*. The count passed to
    // RegisterNatives must match this table.
    const JNINativeMethod methods[] = {
        {const_cast<char*>("nativeOnResumeCallback"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&JniHostBridge::nativeOnResumeCallback)},
    };
    if (env->RegisterNatives(hostClass, methods, 1) == JNI_OK) return true;
    env->ExceptionClear();
    logError("JniHostBridge: the host class declares no native nativeOnResumeCallback()V");
    return false;
}

void JNICALL JniHostBridge::nativeOnResumeCallback(JNIEnv*, jobject) {
    // Held across the call so that the destructor cannot finish meanwhile. onHostResume only posts
    // a task, so the lock is brief.
    std::lock_guard<std::mutex> lock(resumeMutex);
    if (resumeTarget) resumeTarget->onHostResume();
}

}  // namespace eng
