// The request body: lines of the input are keys and values in turn. The body, read back as
// a form body, must give every key once with its first value, in key order, then the
// language pair.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Parameter.h"
#include "FuzzSandbox.h"

namespace {

// Takes digits and capital A to F and gives -1 for the rest, so an escape in lowercase hex fails
// the check in decode().
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns each %XX back into its byte and copies other characters unchanged; a plus sign stays a
// plus sign.
std::string decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        fuzzing::check(
            i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0,
            "every escape is complete");
        // For "%2F" this gives 2 * 16 + 15 = 47, the slash.
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::sandbox();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = input.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(input.substr(start, end - start));
    }
    // The rest after the last newline is a line too, so empty input gives one empty line and no
    // pair.
    lines.push_back(input.substr(start));

    Parameter parameter;
    std::map<std::string, std::string> expected;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        parameter.putData(lines[i], lines[i + 1]);
        // emplace keeps a value that is already there, so the first one wins for a repeated key,
        // and the map supplies the key order.
        expected.emplace(lines[i], lines[i + 1]);
    }
    const std::string body = parameter.makeParameters();

    std::vector<std::pair<std::string, std::string>> fields;
    start = 0;
    for (;;) {
        // When no & is left, find() gives npos and the minimum becomes the body's size, which
        // marks the last field.
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string field = body.substr(start, end - start);
        const std::size_t eq = field.find('=');
        fuzzing::check(eq != std::string::npos, "every field has its =");
        fuzzing::check(field.find('=', eq + 1) == std::string::npos, "no = inside a field");
        // Decoding waits until the field is split, so an escaped & or = can't be taken for a
        // separator.
        fields.emplace_back(decode(field.substr(0, eq)), decode(field.substr(eq + 1)));
        if (end == body.size()) break;
        start = end + 1;
    }
    fuzzing::check(!fields.empty() && fields.back().first == "language" &&
                       (fields.back().second == "english" || fields.back().second == "korean"),
                   "the body ends with the language pair");
    // Only the final pair goes; a "language" key from the input itself is still expected among the
    // rest.
    fields.pop_back();
    const std::vector<std::pair<std::string, std::string>> wanted(expected.begin(), expected.end());
    fuzzing::check(fields == wanted, "each key once, first value, key order");
    return 0;
}
