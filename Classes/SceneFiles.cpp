/*
 * Turns scene keys into file lists and hands those to eng::Prefetch. The key functions build a key
 * from the language and, for rides, from Util's choices; load looks it up in lists() and runs the
 * caller's callback when the files are in. The lists are held once for the whole program, either
 * set by setLists or parsed from the list file on first need.
 */
#include "SceneFiles.h"

#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "Language.h"
#include "SettingsKeys.h"
#include "Util.h"
#include "engine/base/Ref.h"
#include "engine/media/Files.h"
#include "engine/media/Prefetch.h"
#include "engine/scene/Node.h"
#include "engine/store/SettingsStore.h"

namespace {

std::optional<SceneFiles::Lists>& loaded() {
    static std::optional<SceneFiles::Lists> lists;
    return lists;
}

const SceneFiles::Lists kNoLists;

const char* lang() {
    return Language::current(Language::Default::English).code();
}

// Weather outside 0 to 2 falls back to sunny, and a time other than 1 is day. Part "cabin" with
// bus 0, weather 2 and time 0 in English gives "cabin 0 snow day en".
std::string rideKeyOf(const char* part) {
    static const char* const kWeathers[] = {"sunny", "rain", "snow"};
    const Util* u = Util::getInstance();
    const int weather = u->selectedWeather >= 0 && u->selectedWeather < 3 ? u->selectedWeather : 0;
    return std::string(part) + " " + std::to_string(u->selectedBus) + " " + kWeathers[weather] +
           " " + (u->selectedTime == 1 ? "night" : "day") + " " + lang();
}

// An unknown key gives an empty list rather than an error.
std::vector<std::string> namesOf(const std::string& key) {
    const auto& all = SceneFiles::lists();
    const auto it = all.find(key);
    return it == all.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace

std::string SceneFiles::consentKey() {
    return std::string("consent ") + lang();
}

std::string SceneFiles::mainKey() {
    return mainKey(Language::current(Language::Default::English).isKorean());
}

std::string SceneFiles::mainKey(bool korean) {
    return std::string("main ") + Language(korean).code();
}

std::string SceneFiles::selectionKey() {
    return std::string("selection ") + lang();
}

std::string SceneFiles::albumKey() {
    return std::string("album ") + lang();
}

std::string SceneFiles::sleepKey() {
    return std::string("sleep ") + lang();
}

std::string SceneFiles::rideKey() {
    return rideKeyOf("ride");
}

std::string SceneFiles::cabinKey() {
    return rideKeyOf("cabin");
}

std::string SceneFiles::endingKey() {
    return rideKeyOf("ending");
}

std::function<void(const std::string&)>& keyObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

void SceneFiles::setObserver(std::function<void(const std::string& key)> observer) {
    keyObserver() = std::move(observer);
}

void SceneFiles::load(const std::string& key, eng::Node* owner, std::function<void()> ready) {
    if (keyObserver()) keyObserver()(key);
    // Tells a callback run during this call from a later one. During the call `ready` runs whether
    // or not the owner is on screen yet; afterwards it runs only if the owner is still running or
    // there is none. The flag is shared because the callback can outlive this function.
    auto inside = std::make_shared<bool>(true);
    eng::RefPtr<eng::Node> kept(owner);
    eng::Prefetch::shared().load(namesOf(key), [inside, kept, ready = std::move(ready)] {
        // Fetched later, the owner may have left the screen meanwhile.
        if (ready && (*inside || !kept || kept->isRunning())) ready();
    });
    *inside = false;
}

void SceneFiles::loadLanguageInBackground(bool korean) {
    const std::string other = std::string(" ") + Language(korean).other().code();
    std::set<std::string> seen;
    std::vector<std::string> names;
    // For Korean, `other` is " en": "main en" is skipped, while "main ko" and a key without a
    // language, such as "splash", are kept. The size test keeps the subtraction from going below
    // zero.
    for (const auto& [key, files] : lists()) {
        if (key.size() > other.size() &&
            key.compare(key.size() - other.size(), other.size(), other) == 0)
            continue;
        // Scenes share files, so the set lets each name through once, in the order first met.
        for (const std::string& name : files)
            if (seen.insert(name).second) names.push_back(name);
    }
    eng::Prefetch::shared().loadInBackground(names);
}

const SceneFiles::Lists& SceneFiles::lists() {
    auto& all = loaded();
    // Local files need no lists (and a local tree has none).
    if (!all && eng::Prefetch::shared().filesAreLocal()) return kNoLists;
    if (!all) all = parse(eng::Files::shared().getStringFromFile(kListFile));
    return *all;
}

void SceneFiles::setLists(Lists lists) {
    loaded() = std::move(lists);
}

SceneFiles::Lists SceneFiles::parse(const std::string& text) {
    Lists all;
    std::vector<std::string>* current = nullptr;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            // "[main ko]" opens the list "main ko"; a repeated heading adds to the same list. The
            // pointer stays valid because a std::map does not move its entries on insertion. Names
            // before the first heading are dropped.
            current = &all[line.substr(1, line.size() - 2)];
        } else if (current) {
            current->push_back(line);
        }
    }
    return all;
}

// Writes the form parse reads; its opening lines start with '#', so parse skips them.
std::string SceneFiles::write(const Lists& lists) {
    std::string text =
        "# The asset files each scene opens, by scene key (SceneFiles), recorded by the\n"
        "# asset-coverage rides: BUSRIDE_SCENE_FILES=this-file build/dev/tests/test_game\n"
        "# --gtest_filter='*AssetCoverage*'\n";
    for (const auto& [key, files] : lists) {
        text += "[" + key + "]\n";
        for (const std::string& name : files) text += name + "\n";
    }
    return text;
}
