/*
 * Turns XML text into a map of strings through one local reader, which hands back the table
 * together with a reason when the text is unusable. Loading from a file logs that reason under the
 * file's full path, while parsing text from memory drops it.
 */
#include "TextTable.h"

#include <pugixml.hpp>

#include <set>

#include "engine/base/Log.h"
#include "engine/base/StringFormat.h"
#include "engine/media/Files.h"

namespace {

// Skips comments and stray text between elements; the result is a null node once no element is
// left.
pugi::xml_node nextElement(pugi::xml_node node) {
    do {
        node = node.next_sibling();
    } while (node && node.type() != pugi::node_element);
    return node;
}

// The table in the text; `problem` says why the text is none.
std::map<std::string, std::string> read(const std::string& xml, std::string& problem) {
    std::map<std::string, std::string> table;
    pugi::xml_document doc;
    if (xml.empty()) {
        problem = "empty";
        return table;
    }
    if (const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size()); !parsed) {
        problem = eng::format("XML: %s at byte %lld", parsed.description(),
                              static_cast<long long>(parsed.offset));
        return table;
    }
    const pugi::xml_node dict = doc.child("dict");
    if (!dict) {
        problem = "no \"dict\" element";
        return table;
    }
    // Only the first key is looked up by name; after that elements are taken strictly in turn.
    // Children key "a", string "x", key "b" give a = "x", and "b" is dropped because no element
    // follows it.
    for (pugi::xml_node key = dict.child("key"); key;) {
        pugi::xml_node value = nextElement(key);
        if (!value) break;
        table[key.text().get()] = value.text().get();
        key = nextElement(value);
    }
    return table;
}

}  // namespace

std::map<std::string, std::string> TextTable::load(const std::string& file) {
    const eng::Files& files = eng::Files::shared();
    if (!files.isFileExist(file)) return {};
    std::string problem;
    auto table = read(files.getStringFromFile(file), problem);
    if (!problem.empty()) reportDamaged(files.fullPathForFilename(file), problem);
    return table;
}

std::map<std::string, std::string> TextTable::parse(const std::string& xml) {
    std::string ignored;
    return read(xml, ignored);
}

void TextTable::reportDamaged(const std::string& file, const std::string& problem) {
    static std::set<std::string> reported;
    // The insert reports false for a path already in the set, which ends the call before a second
    // log line.
    if (!reported.insert(file).second) return;
    eng::logWarning("text file %s is damaged (%s): its texts stay empty", file.c_str(),
                    problem.c_str());
}
