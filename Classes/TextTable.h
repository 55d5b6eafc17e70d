// Reads the game's XML text tables: a top-level "dict" whose children run in pairs from its
// first "key" element on (key text, then the text of the element right after it), a later
// pair replacing an earlier one with the same key. A file that is there but is no such
// table (cut short, not XML, another document) gives an empty table and one log line
// naming it. Depends on pugixml and engine Files. Main thread only (reads through the
// search paths).
#pragma once

#include <map>
#include <string>

class TextTable {
  public:
    // Empty when the file is missing or not a text table (then logged).
    static std::map<std::string, std::string> load(const std::string& file);
    static std::map<std::string, std::string> parse(const std::string& xml);
    // Logs, once per file for the life of the process, that a text file the game reads
    // (a text table or a caption file) is damaged and what is wrong with it.
    static void reportDamaged(const std::string& file, const std::string& problem);
};
