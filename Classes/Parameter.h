// The body builder of every request to the RPC server: key=value pairs in ascending key
// order, joined by "&", always ending with the app's language pair. Keys and values are
// percent-encoded as a form body, so a value holding "&" or "=" stays one value.
// Depends on engine/store (the "is_korean" setting) and engine/base (log). Main thread only.
#pragma once

#include <map>
#include <string>

class Parameter {
  public:
    Parameter() = default;

    // The first value stored for a key stays; later ones with the same key change nothing.
    void putData(std::string key, const std::string& value);
    void putData(std::string key, const char* value);
    void putData(std::string key, int value);     // "%d"
    void putData(std::string key, float value);   // "%f" (six decimals)
    void putData(std::string key, long value);    // "%ld"
    void putData(std::string key, double value);  // "%lf" (six decimals)

    // The body text; "language=korean" when the setting "is_korean" is 1, otherwise
    // "language=english" (the key absent counts as 0). Logs the finished text.
    std::string makeParameters() const;

    // Form encoding of one key or value: every byte outside letters, digits and "-._~"
    // becomes "%XX" (upper-case hex).
    static std::string encode(const std::string& text);

  private:
    std::map<std::string, std::string> data_;
};
