// The game's text tables: any bytes read as a table of keys and texts, or as none; a table
// written back as XML reads as the same table.
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "Classes/TextTable.h"
#include "FuzzSandbox.h"

namespace {

bool writable(const std::string& text) {
    // Bytes XML cannot hold (a NUL also ends the text), and line ends a reader folds.
    for (const unsigned char c : text)
        if (c < 0x20) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::sandbox();
    const std::map<std::string, std::string> table =
        TextTable::parse(std::string(reinterpret_cast<const char*>(data), size));
    pugi::xml_document doc;
    pugi::xml_node dict = doc.append_child("dict");
    for (const auto& [key, text] : table) {
        if (!writable(key) || !writable(text)) return 0;
        dict.append_child("key").text().set(key.c_str());
        dict.append_child("string").text().set(text.c_str());
    }
    std::ostringstream xml;
    doc.save(xml);
    fuzzing::check(TextTable::parse(xml.str()) == table, "a table written back reads the same");
    return 0;
}
