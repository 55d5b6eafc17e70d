// One native-to-Java call into the host activity, made the way every such call is made:
// look up the static `cppCall_logsth` "()Ljava/lang/Object;" on the host class, call it for
// the activity instance, look up the instance method by name and JNI signature, call it.
// When a step fails the call-site's fallback applies: the call* functions return it, any
// Java exception is cleared (and logged). The class reference, the activity and every Java
// string made for the call are released when the object goes.
// Depends on jni.h, JniString, engine/base (Log). The thread whose JNIEnv it is given.
#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace eng {

class JniMethodCall {
  public:
    static constexpr const char* kEntryName = "cppCall_logsth";
    static constexpr const char* kEntrySignature = "()Ljava/lang/Object;";

    // env may be null (no Java on this thread): the call is then unusable.
    JniMethodCall(JNIEnv* env, jclass hostClass, const char* name, const char* signature);
    ~JniMethodCall();
    JniMethodCall(const JniMethodCall&) = delete;
    JniMethodCall& operator=(const JniMethodCall&) = delete;

    // Whether every lookup succeeded.
    explicit operator bool() const { return method_ != nullptr; }

    // Each makes the call at most once and returns `fallback` when it could not be made
    // or the Java method threw.
    bool callBoolean(bool fallback);
    int callInt(int fallback);
    std::string callString(const std::string& fallback);
    void callVoid();
    void callVoid(std::string_view argument);

  private:
    // Clears a pending Java exception; true when there was one.
    bool failed(const char* step);

    JNIEnv* env_;
    const char* name_;
    jclass class_ = nullptr;
    jobject activity_ = nullptr;
    jmethodID method_ = nullptr;
};

}  // namespace eng
