// The request log's lines: any bytes, any cut length from the first byte, give one line of
// printable bytes (no control byte, no DEL) within the cut, and text with nothing to escape
// shorter than the cut comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSandbox.h"
#include "server/SafeText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cut = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string line = devserver::SafeText::logLine(text, cut);
    bool plain = true;
    for (const unsigned char c : text) plain = plain && c >= 0x20 && c != 0x7F && c != '\\';
    for (const unsigned char c : line) fuzzing::check(c >= 0x20 && c != 0x7F, "one printable line");
    fuzzing::check(line.size() <= 4 * cut + 3, "within the cut");
    if (plain && text.size() <= cut) fuzzing::check(line == text, "plain text unchanged");
    return 0;
}
