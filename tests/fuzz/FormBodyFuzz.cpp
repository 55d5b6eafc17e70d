// The server's form bodies: any bytes split into fields, one per non-empty "&" piece, and
// a body built back from the decoded fields (escaping every byte) decodes to the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSandbox.h"
#include "server/FormBody.h"

namespace {

// Escapes plain letters too, so no raw "&", "=", "+" or "%" from a field can be taken for syntax:
// "&" is 0x26 and becomes "%26".
std::string escaped(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, or a byte from 0x80 up could be negative and index before kHex.
    for (const unsigned char c : text) {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto fields = devserver::FormBody::parse(body);
    std::size_t pieces = 0;
    for (std::size_t start = 0; start <= body.size();) {
        // The clamp ends the loop: npos + 1 would wrap to 0. For "a=1&&b", start goes 0, 4, 5, 7
        // and pieces ends at 2.
        const std::size_t end = std::min(body.find('&', start), body.size());
        if (end > start) ++pieces;
        start = end + 1;
    }
    fuzzing::check(fields.size() == pieces, "one field per non-empty piece");
    std::string rebuilt;
    for (const auto& f : fields) {
        if (!rebuilt.empty()) rebuilt += '&';
        // The "=" is always written, so even an empty key and value leave a non-empty piece.
        rebuilt += escaped(f.key) + "=" + escaped(f.value);
    }
    const auto again = devserver::FormBody::parse(rebuilt);
    // Aborts on a mismatch, which keeps again[i] below in range.
    fuzzing::check(again.size() == fields.size(), "an escaped body keeps its fields");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fuzzing::check(again[i].key == fields[i].key, "escaped keys decode to themselves");
        fuzzing::check(again[i].value == fields[i].value, "escaped values decode to themselves");
    }
    return 0;
}
