/*
 * Turns the embedded JSON text into a vector of buses and hands it out by reference. The read
 * helpers check that a member exists and has the right type before taking its value, and report
 * failure by returning false. parse gives up on the first bad entry, so callers see either a
 * complete table or an empty one. all() parses on first use and keeps the result, unless a test
 * table takes its place.
 */
#include "BusTable.h"

#include <rapidjson/document.h>

#include <cstdlib>

#include "BusTableData.h"
#include "engine/base/Log.h"

namespace {

using Value = rapidjson::Value;

// An empty string counts as missing, so a name that passes here always has text.
bool readString(const Value& object, const char* key, std::string& out) {
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return false;
    out = it->value.GetString();
    return !out.empty();
}

bool readBool(const Value& object, const char* key, bool& out) {
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsBool()) return false;
    out = it->value.GetBool();
    return true;
}

// [x, y] from the array's entries at first and first + 1.
bool readPoint(const Value& array, rapidjson::SizeType first, eng::Vec2& out) {
    // The size must match exactly: 2 for a bare point (first = 0), 3 for a point after a name
    // (first = 1). IsArray comes first because Size may only be asked of an array.
    if (!array.IsArray() || array.Size() != first + 2 || !array[first].IsNumber() ||
        !array[first + 1].IsNumber())
        return false;
    out = {array[first].GetFloat(), array[first + 1].GetFloat()};
    return true;
}

// Expects the form ["name", x, y].
bool readPlaced(const Value& dashboard, const char* key, BusTable::Placed& out) {
    const auto it = dashboard.FindMember(key);
    if (it == dashboard.MemberEnd() || !it->value.IsArray() || it->value.Size() != 3 ||
        !it->value[0].IsString())
        return false;
    out.name = it->value[0].GetString();
    return !out.name.empty() && readPoint(it->value, 1, out.fromTop);
}

// May leave the bus half filled when it returns false, so the caller has to discard it.
bool readBus(const Value& entry, BusTable::Bus& bus) {
    // FindMember requires an object, which is why this entry and its nested members are
    // type-checked before being searched.
    if (!entry.IsObject()) return false;
    if (!readString(entry, "colour", bus.colour) ||
        !readString(entry, "character", bus.character) ||
        !readString(entry, "greeting", bus.greeting) || !readBool(entry, "guests", bus.guests) ||
        !readBool(entry, "snowCast", bus.snowCast))
        return false;
    const auto select = entry.FindMember("select");
    if (select == entry.MemberEnd() || !select->value.IsObject()) return false;
    const Value& s = select->value;
    const auto x = s.FindMember("x");
    const auto highlight = s.FindMember("highlight");
    if (!readString(s, "skeleton", bus.selectSkeleton) || x == s.MemberEnd() ||
        !x->value.IsNumber() || highlight == s.MemberEnd() ||
        !readPoint(highlight->value, 0, bus.highlight))
        return false;
    bus.selectX = x->value.GetFloat();
    const auto dashboard = entry.FindMember("dashboard");
    if (dashboard == entry.MemberEnd() || !dashboard->value.IsObject()) return false;
    const Value& d = dashboard->value;
    const auto stick = d.FindMember("stick");
    // The dashboard slots are fixed by position: 0 radio, 1 TV, 2 indicator. The stick's presence
    // is tested before its value is read, so the order of these conditions matters.
    return readPlaced(d, "radio", bus.dashboard[0]) && readPlaced(d, "tv", bus.dashboard[1]) &&
           readPlaced(d, "indicator", bus.dashboard[2]) && stick != d.MemberEnd() &&
           readPoint(stick->value, 0, bus.stickFromTop);
}

std::optional<std::vector<BusTable::Bus>> g_tableForTests;

}  // namespace

// References obtained from all() or of() under a test table must not be kept across this call. A
// test table needs at least one bus, as of() falls back to entry 0.
void BusTable::setForTests(std::optional<std::vector<Bus>> table) {
    g_tableForTests = std::move(table);
}

std::vector<BusTable::Bus> BusTable::parse(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) return {};
    const auto buses = doc.FindMember("buses");
    if (buses == doc.MemberEnd() || !buses->value.IsArray()) return {};
    std::vector<Bus> table;
    for (const Value& entry : buses->value.GetArray()) {
        Bus bus;
        // Skipping just the bad entry would shift the number of each later bus, since a bus number
        // is its index.
        if (!readBus(entry, bus)) return {};
        table.push_back(std::move(bus));
    }
    return table;
}

const std::vector<BusTable::Bus>& BusTable::all() {
    if (g_tableForTests) return *g_tableForTests;
    // Parsed once, on the first call made without a test table; the reference then stays valid for
    // the rest of the run.
    static const std::vector<Bus> table = [] {
        std::vector<Bus> parsed = parse(kBusTableJson);
        // The table is part of the program: without it no scene can be built.
        if (parsed.empty()) {
            eng::log("BusTable: the embedded bus table cannot be read");
            std::abort();
        }
        return parsed;
    }();
    return table;
}
