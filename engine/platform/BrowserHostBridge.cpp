/*
 * Builds the store search address from a prefix and an encoded id, and leaves the opening to the
 * subclass's openUrl().
 */
#include "engine/platform/BrowserHostBridge.h"

namespace eng {

bool BrowserHostBridge::moveAppStore(const std::string& storeId) {
    return openUrl(storeSearchUrl_ + percentEncoded(storeId));
}

std::string BrowserHostBridge::percentEncoded(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that a byte such as 0xE9 indexes the table with 14 and 9, giving "%E9", and not
    // with a negative number.
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace eng
