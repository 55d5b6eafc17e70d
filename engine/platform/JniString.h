// Text between native UTF-8 and Java strings. Java's "modified UTF-8" (NewStringUTF,
// GetStringUTFChars) differs from UTF-8 for NUL and for characters outside the BMP, so
// the conversion goes through UTF-16; malformed input becomes U+FFFD, never a crash.
// Depends on jni.h. Any thread, with that thread's JNIEnv.
#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace eng::jni {

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// A new local reference (the caller deletes it); null only when Java is out of memory.
jstring newJavaString(JNIEnv* env, std::string_view utf8);
// "" for a null string.
std::string toUtf8(JNIEnv* env, jstring text);

}  // namespace eng::jni
