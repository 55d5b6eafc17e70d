/*
 * Stores each earned card as one text entry, "bus|picture|date", under a numbered key, with a
 * separate count. keep appends at the count, and cards walks the numbers backwards to give the
 * newest first. Both check the bus number and picture name, so a damaged entry is passed over
 * instead of reaching the screen.
 */
#include "CardAlbum.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "BusTable.h"
#include "LocalDate.h"
#include "SettingsKeys.h"
#include "engine/store/SettingsStore.h"

namespace {

// A file name of the card folder: letters, digits, '-', '_' and '.', ending in ".png", no
// way out of the folder.
bool isCardPicture(const std::string& name) {
    if (name.size() < 5 || name.size() > 64 || name[0] == '.') return false;
    if (name.compare(name.size() - 4, 4, ".png") != 0) return false;
    // The character is taken as unsigned because std::isalnum is undefined for negative values.
    // Neither '/' nor the separator '|' gets through.
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
}

}  // namespace

bool CardAlbum::keep(int bus, const std::string& picture) {
    if (!BusTable::has(bus) || !isCardPicture(picture)) return false;
    auto& store = eng::SettingsStore::shared();
    // A negative stored count is treated as an empty album.
    const int size = std::max(0, store.getIntegerForKey(SettingsKeys::kAlbumSize, 0));
    // The entry first, the size after, in one flush: a card is whole or not there at all.
    store.setStringForKey(SettingsKeys::albumCard(size),
                          std::to_string(bus) + "|" + picture + "|" + LocalDate::today());
    store.setIntegerForKey(SettingsKeys::kAlbumSize, size + 1);
    store.flush();
    return true;
}

std::vector<CardAlbum::Card> CardAlbum::cards() {
    auto& store = eng::SettingsStore::shared();
    const int size = store.getIntegerForKey(SettingsKeys::kAlbumSize, 0);
    std::vector<Card> out;
    for (int i = size - 1; i >= 0; --i) {
        const std::string entry = store.getStringForKey(SettingsKeys::albumCard(i), "");
        const auto first = entry.find('|');
        // In "2|1-3.png|YYYY-MM-DD" the separators are at 1 and 9, so the picture is the 7
        // characters from position 2. Without a first separator, second becomes npos too.
        const auto second = first == std::string::npos ? first : entry.find('|', first + 1);
        if (second == std::string::npos) continue;
        int bus = -1;
        const auto read = std::from_chars(entry.data(), entry.data() + first, bus);
        // The number must fill the whole field: "2x" stops early, and an empty field is caught by
        // the error code.
        if (read.ptr != entry.data() + first || read.ec != std::errc() || !BusTable::has(bus))
            continue;
        Card card{bus, entry.substr(first + 1, second - first - 1), entry.substr(second + 1)};
        if (isCardPicture(card.picture)) out.push_back(std::move(card));
    }
    return out;
}
