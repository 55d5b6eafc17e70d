// The files each scene of the game opens, by scene key, from the lists kept with the asset
// tree (scene-files.txt, recorded by the asset-coverage rides), and the loads the game asks
// of eng::Prefetch before it makes a scene: immediate where the tree is local, fetched
// into the page's files in the browser while the current scene keeps drawing. Keys name
// the scene and what it depends on: "consent en", "main ko", "selection en", and
// "ride|cabin|ending BUS WEATHER TIME LANG" ("ride 2 rain night ko"); "splash" is fetched
// by the page itself. Depends on engine/media, engine/scene, engine/store, Util.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {
class Node;
}

class SceneFiles {
  public:
    using Lists = std::map<std::string, std::vector<std::string>>;
    static constexpr const char* kListFile = "scene-files.txt";

    // Keys in the current language (the settings store's), rides with Util's choices.
    static std::string consentKey();
    static std::string mainKey();
    static std::string mainKey(bool korean);
    static std::string selectionKey();
    // The card album and the sleeping bus: "album ko", "sleep en".
    static std::string albumKey();
    static std::string sleepKey();
    static std::string rideKey();
    static std::string cabinKey();
    static std::string endingKey();

    // Brings the key's files in, then runs `ready`: at once inside the call where they are
    // local, else once fetched if `owner` still runs (kept alive meanwhile).
    static void load(const std::string& key, eng::Node* owner, std::function<void()> ready);
    // Every file the lists name for that language or for none, behind any scene's load.
    static void loadLanguageInBackground(bool korean);

    // The lists: as set, else read from the tree on first use where files are fetched;
    // empty where they are local or the tree has none.
    static const Lists& lists();
    static void setLists(Lists lists);  // tests and the recorder
    // Told of each scene's load by its key (the recorder of the lists).
    static void setObserver(std::function<void(const std::string& key)> observer);
    static Lists parse(const std::string& text);
    static std::string write(const Lists& lists);
};
