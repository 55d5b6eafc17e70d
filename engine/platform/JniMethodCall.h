// One call into the host activity: the static `cppCall_logsth` "()Ljava/lang/Object;" gives
// the activity, then the instance method is looked up by name and JNI signature and called.
// A failed step means the caller's fallback (call* return it; Java exceptions are cleared and
// logged). The class reference, the activity and the Java strings made go with the object.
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

    // env may be null (no Java on this thread): the call is then unusable. A quiet lookup
    // logs nothing when the method is missing (the caller tries another signature).
    JniMethodCall(JNIEnv* env, jclass hostClass, const char* name, const char* signature,
                  bool quietLookup = false);
    ~JniMethodCall();
    JniMethodCall(const JniMethodCall&) = delete;
    JniMethodCall& operator=(const JniMethodCall&) = delete;

    // Whether every lookup succeeded.
    explicit operator bool() const { return method_ != nullptr; }

    // Each makes the call at most once and returns `fallback` when it could not be made
    // or the Java method threw.
    bool callBoolean(bool fallback);
    bool callBoolean(std::string_view argument, bool fallback);
    int callInt(int fallback);
    std::string callString(const std::string& fallback);
    // True when the call was made and returned without a Java exception.
    bool callVoid();
    bool callVoid(std::string_view argument);

  private:
    // Clears a pending Java exception; true when there was one.
    bool failed(const char* step, bool quiet = false);
    // The argument as a Java string (null, logged, when it cannot be made).
    jstring javaString(std::string_view argument);

    JNIEnv* env_;
    const char* name_;
    jclass class_ = nullptr;
    jobject activity_ = nullptr;
    jmethodID method_ = nullptr;
};

}  // namespace eng
