// A real JVM for the JNI bridge tests, started once per test process with the Java test
// host classes (tests/fixtures/jni) on its class path and JNI checking on.
#pragma once

#ifdef ENG_HAVE_JNI
#include <jni.h>

#include <string>

namespace eng::test {

JavaVM* testJvm();
// The calling thread's environment (the test's main thread made the VM, so it is attached).
JNIEnv* testEnv();
// A local reference to a test host class, by name (e.g. "FullHost").
jclass hostClass(const char* name);
// HostCallLog.take(): the methods the hosts ran since the last take, one a line.
std::string takeHostCalls();
// HostCallLog.reachableTracked(): tracked objects something still holds (then forgets them).
int reachableTracked();

}  // namespace eng::test
#endif
