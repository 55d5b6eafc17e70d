/*
 * Performs a single call on the host activity: the constructor resolves the class, the activity
 * and the method, and a call method then runs it. Any failure on the way leaves method_ null,
 * which makes the call methods return the fallback or false. Exceptions are cleared through failed
 * right after the JNI steps that may throw, since most JNI functions must not run with one
 * pending.
 */
#include "engine/platform/JniMethodCall.h"

#include "engine/base/Log.h"
#include "engine/platform/JniString.h"

namespace eng {

JniMethodCall::JniMethodCall(JNIEnv* env, jclass hostClass, const char* name, const char* signature,
                             bool quietLookup)
    : env_(env), name_(name) {
    if (!env_ || !hostClass) return;
    // A local reference of its own, so the destructor can delete it without touching the caller's.
    class_ = static_cast<jclass>(env_->NewLocalRef(hostClass));
    const jmethodID entry = env_->GetStaticMethodID(class_, kEntryName, kEntrySignature);
    if (failed("looking up the host entry") || !entry) return;
    // The activity is requested anew for each object instead of being cached between calls.
    activity_ = env_->CallStaticObjectMethod(class_, entry);
    if (failed("getting the host activity")) return;
    if (!activity_) {
        logWarning("JniMethodCall: %s: the host entry gave no activity", name_);
        return;
    }
    const jmethodID method = env_->GetMethodID(class_, name, signature);
    // quiet covers this lookup only; trouble with the entry or the activity is still logged.
    if (failed("looking up the method", quietLookup) || !method) return;
    method_ = method;
}

// Local references on an attached native thread are not freed by a return to Java, so without this
// they would pile up call after call.
JniMethodCall::~JniMethodCall() {
    if (!env_) return;
    if (activity_) env_->DeleteLocalRef(activity_);
    if (class_) env_->DeleteLocalRef(class_);
}

// Clears the exception even when quiet, which only suppresses the warning. env_ must not be null
// here.
bool JniMethodCall::failed(const char* step, bool quiet) {
    if (!env_->ExceptionCheck()) return false;
    env_->ExceptionClear();
    if (!quiet) logWarning("JniMethodCall: %s: Java exception while %s", name_, step);
    return true;
}

// The caller must delete the returned reference; null means that the call cannot go ahead.
jstring JniMethodCall::javaString(std::string_view argument) {
    jstring text = jni::newJavaString(env_, argument);
    return failed("making the argument") ? nullptr : text;
}

bool JniMethodCall::callBoolean(bool fallback) {
    if (!method_) return fallback;
    const jboolean result = env_->CallBooleanMethod(activity_, method_);
    // After an exception the returned value is meaningless, so failed is tested first.
    return failed("calling") ? fallback : result == JNI_TRUE;
}

int JniMethodCall::callInt(int fallback) {
    if (!method_) return fallback;
    const jint result = env_->CallIntMethod(activity_, method_);
    return failed("calling") ? fallback : static_cast<int>(result);
}

std::string JniMethodCall::callString(const std::string& fallback) {
    if (!method_) return fallback;
    auto text = static_cast<jstring>(env_->CallObjectMethod(activity_, method_));
    if (failed("calling")) return fallback;
    // A Java null is not replaced by the fallback; whatever toUtf8 makes of it is returned.
    std::string result = jni::toUtf8(env_, text);
    if (text) env_->DeleteLocalRef(text);
    return result;
}

bool JniMethodCall::callBoolean(std::string_view argument, bool fallback) {
    if (!method_) return fallback;
    jstring text = javaString(argument);
    if (!text) return fallback;
    const jboolean result = env_->CallBooleanMethod(activity_, method_, text);
    // The outcome is saved first, so the argument's reference is released on both paths.
    const bool threw = failed("calling");
    env_->DeleteLocalRef(text);
    return threw ? fallback : result == JNI_TRUE;
}

// True means only that the method was found and returned without an exception.
bool JniMethodCall::callVoid() {
    if (!method_) return false;
    env_->CallVoidMethod(activity_, method_);
    return !failed("calling");
}

// Also false when the argument string cannot be made, in which case Java is never called.
bool JniMethodCall::callVoid(std::string_view argument) {
    if (!method_) return false;
    jstring text = javaString(argument);
    if (!text) return false;
    env_->CallVoidMethod(activity_, method_, text);
    const bool threw = failed("calling");
    env_->DeleteLocalRef(text);
    return !threw;
}

}  // namespace eng
