/*
 * Cuts a form body at its raw separators first and decodes each key and value afterwards, so an
 * escaped "%26" or "%3D" ends up as data and does not split a field.
 */
#include "server/FormBody.h"

namespace devserver {

namespace {

// -1 marks a character that is no hex digit; percentDecode tests for it before combining two
// digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string FormBody::percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // For "%2F" this is 2 * 16 + 15 = 47, a slash. A "%" with fewer than two characters
            // after it is copied instead.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<FormField> FormBody::parse(std::string_view body) {
    std::vector<FormField> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view piece = body.substr(start, end - start);
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            if (eq == std::string_view::npos) {
                fields.push_back({percentDecode(piece), {}});
            } else {
                fields.push_back(
                    {percentDecode(piece.substr(0, eq)), percentDecode(piece.substr(eq + 1))});
            }
        }
        // After the last piece this is size + 1, which ends the loop even for an empty body.
        start = end + 1;
    }
    return fields;
}

}  // namespace devserver
