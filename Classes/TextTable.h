// Reads the game's XML text tables: a top-level "dict" whose children run in pairs from its
// first "key" element on (key text, then the text of the element right after it), a later
// pair replacing an earlier one with the same key. Depends on pugixml and engine Files.
// Main thread only (reads through the search paths).
#pragma once

#include <map>
#include <string>

class TextTable {
  public:
    // Empty when the file is missing or not XML.
    static std::map<std::string, std::string> load(const std::string& file);
    static std::map<std::string, std::string> parse(const std::string& xml);
};
