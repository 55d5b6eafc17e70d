/*
 * Collects request values as text in a sorted map and writes them out as one form-encoded line.
 * The putData() overloads turn their value into a string and hand it to the string one;
 * makeParameters() encodes the pairs and adds the language last.
 */
#include "Parameter.h"

#include "Language.h"
#include "SettingsKeys.h"
#include "engine/base/Log.h"
#include "engine/store/SettingsStore.h"

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

void Parameter::putData(std::string key, const std::string& value) {
    data_.emplace(std::move(key), value);  // emplace keeps an existing entry
}

void Parameter::putData(std::string key, const char* value) {
    // A std::string cannot be built from a null pointer, so null is stored as an empty value and
    // the key still appears.
    putData(std::move(key), std::string(value ? value : ""));
}

void Parameter::putData(std::string key, int value) {
    putData(std::move(key), std::to_string(value));  // "%d"
}

void Parameter::putData(std::string key, float value) {
    putData(std::move(key), std::to_string(static_cast<double>(value)));  // "%f"
}

void Parameter::putData(std::string key, long value) {
    putData(std::move(key), std::to_string(value));  // "%ld"
}

void Parameter::putData(std::string key, double value) {
    putData(std::move(key), std::to_string(value));  // "%lf"
}

std::string Parameter::encode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed; without the cast a byte above 0x7F could give a negative index
        // into kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            // "&" is 0x26: high half 2, low half 6, giving "%26".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string Parameter::makeParameters() const {
    const Language language = Language::current(Language::Default::English);
    std::string text;
    for (const auto& [key, value] : data_) {
        text += encode(key);
        text += '=';
        text += encode(value);
        // Added after every pair, so the language follows without a test for an empty map:
        // "a=1&language=english".
        text += '&';
    }
    text += "language=";
    text += language.name();
    eng::log("____ %s, Make Parametar :: %s", "makeParameters", text.c_str());
    return text;
}
