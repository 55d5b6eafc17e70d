// The host bridge over JNI: each call goes to the host activity class by Java method name
// and JNI signature (see JniMethodCall), with each call's fallback when the host lacks it:
// wifi off, network on, the caller's version code, an empty package id, nothing opened.
// A page method may answer whether it opened the page (the same name returning boolean,
// "(Ljava/lang/String;)Z" or "()Z"); one of the void form can only be asked, so a call
// that returns without an exception counts as opened.
// The host's `nativeOnResumeCallback` reaches the live bridge's onHostResume.
// Depends on jni.h, HostBridge, JniMethodCall. Calls on the main thread; the native
// resume entry on any thread.
#pragma once

#include <jni.h>

#include <memory>

#include "engine/platform/HostBridge.h"

namespace eng {

class JniHostBridge : public HostBridge {
  public:
    // hostClass: the host activity class (a global reference is kept). The calling thread's
    // JNIEnv comes from vm; a thread not yet attached is attached on its first call.
    JniHostBridge(JavaVM* vm, jclass hostClass);
    // Finds the class by binary name ("org/example/app/HostActivity") with the calling
    // thread's class loader (the thread must be attached); null when there is no such class.
    static std::unique_ptr<JniHostBridge> create(JavaVM* vm, const char* className);
    ~JniHostBridge() override;

    bool isWifiConnected() override;
    bool isNetworkConnected() override;
    int getVersionCode(int fallback) override;
    std::string getPackageID() override;
    bool showWebView(const std::string& url) override;
    bool moveWebView(const std::string& url) override;
    bool moveAppStore(const std::string& storeId) override;
    bool moveYoutube(const std::string& url) override;
    bool forceUpdateApp() override;

    // Binds the host class's native `nativeOnResumeCallback` "()V" (static or not) to
    // nativeOnResumeCallback below. False (exception cleared) when the class declares none.
    static bool registerNatives(JNIEnv* env, jclass hostClass);
    // The native method: hands the resume to the most recently made JniHostBridge (its
    // onHostResume) while that one lives; does nothing otherwise. Any thread.
    static void JNICALL nativeOnResumeCallback(JNIEnv* env, jobject activityOrClass);

  private:
    JNIEnv* env() const;
    // The page method `name`, in its answering form first.
    bool openPage(const char* name, const std::string* argument);

    JavaVM* vm_;
    jclass class_ = nullptr;
};

}  // namespace eng
