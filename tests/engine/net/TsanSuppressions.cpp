// The loopback test server's library is not built for the race detector, so its own
// atomics look like races between its threads. Frames of ours are never matched here.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
#endif
