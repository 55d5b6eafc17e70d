#include "TextTable.h"

#include <pugixml.hpp>

#include "engine/media/Files.h"

namespace {

pugi::xml_node nextElement(pugi::xml_node node) {
    do {
        node = node.next_sibling();
    } while (node && node.type() != pugi::node_element);
    return node;
}

}  // namespace

std::map<std::string, std::string> TextTable::load(const std::string& file) {
    return parse(eng::Files::shared().getStringFromFile(file));
}

std::map<std::string, std::string> TextTable::parse(const std::string& xml) {
    std::map<std::string, std::string> table;
    pugi::xml_document doc;
    if (xml.empty() || !doc.load_buffer(xml.data(), xml.size())) return table;
    for (pugi::xml_node key = doc.child("dict").child("key"); key;) {
        pugi::xml_node value = nextElement(key);
        if (!value) break;
        table[key.text().get()] = value.text().get();
        key = nextElement(value);
    }
    return table;
}
