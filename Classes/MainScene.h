// The main menu: the bus picture and skeleton, the engine loop and a voice every 4 s, the
// start bar, the init-data request behind a loading cover and what its answer leads to
// (notices, the update question, or the header and the due promotion popups; with no usable
// answer, play on without them where OfflinePlay allows), the language switch, the privacy
// page, the grown-ups' settings behind the gate and the back key. Quitting flushes the
// settings and asks the scene manager to end the app. Depends on engine/, Util, CommonRPC, the
// popups and widgets. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace eng {
class Menu;
class SkeletonNode;
}  // namespace eng

class MainScene : public eng::Layer {
  public:
    using SceneFactory = std::function<eng::RefPtr<eng::Scene>()>;

    // Tags of what the scene layer holds.
    static constexpr int kLoadingTag = 2;
    static constexpr int kOptionTag = 100;
    static constexpr int kQuestionTag = 102;  // forced update; language
    static constexpr int kAdPopupTag = 103;
    static constexpr int kFinishTag = 104;
    static constexpr int kEventPopupTag = 105;
    static constexpr int kGrownUpsTag = 106;
    static constexpr int kNetworkErrorTag = 190;
    static constexpr int kMaintenanceTag = 191;
    // Header buttons in headerMenu.
    static constexpr int kMoreAppsTag = 0;
    static constexpr int kYoutubeTag = 1;
    static constexpr int kSetupTag = 3;
    // Design position of the album button (y from the bottom of a 614-high window).
    static constexpr eng::Vec2 kAlbumButtonAt{350, 552};

    // Null when the layer cannot be initialised.
    static eng::RefPtr<MainScene> create();
    // A scene holding a new main scene (an empty scene when it cannot be made).
    static eng::RefPtr<eng::Scene> createScene();

    // Where the start bar leads; empty: the ride selection scene (tests replace it).
    static void setSelectionSceneFactory(SceneFactory factory);
    // Base address of the policy web site, e.g. "https://policy.example.org" (a trailing
    // "/" is dropped; empty: the default).
    static void setPolicySite(const std::string& baseUrl);
    static std::string policySite();

    MainScene();
    ~MainScene() override;

    bool init() override;
    void makeBg();

    void game_call(eng::Ref* sender);
    // The card album's button (a picture, in the header menu, named "album").
    void album_call(eng::Ref* sender);
    void start_game();
    void playCharacterSound();

    void requestInfo();
    bool checkInternet();
    void showLoading();
    void showNetworkError();

    // The header and the server-driven popups.
    void setHeader();
    void callbackHeaderButtons(eng::Ref* sender);
    void showEventPopUp();
    void showAppAdPoUp();
    void changeLanguage();
    void language_call(eng::Ref* sender);
    void showWebView();

    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;
    void make_finish_popup();
    // The host activity is back: 0.3 s later the next event popup (if any), unless a popup
    // is still open or the maintenance or update notice shows.
    void onResume();

    // The text of the current language's table; empty for an unknown key.
    std::string text(const std::string& key) const;

    bool isStarting() const { return starting; }
    bool isUpdateRequired() const { return updateRequired; }
    bool isFirstSetup() const { return firstSetup; }
    // The child plays without the server: the network notice led on (OfflinePlay), and no
    // request has succeeded since.
    bool isOffline() const { return offline; }
    const std::vector<int>& getSoundIds() const { return soundIds; }
    eng::Menu* getHeaderMenu() const { return headerMenu; }
    eng::SkeletonNode* getMenuSkeleton() const { return menuSkeleton; }

  private:
    bool showsFinalNotice();
    void onInitData(bool ok);
    void onOptionChosen(int index);
    void playOffline();
    void addSetupButton();
    // Behind the grown-ups' gate.
    void showGrownUps();
    void onGrownUpsChanged(int what);
    // The one way out of the game: settings made durable, then the scene manager's end.
    static void quitApp();

    eng::Layer* backgroundLayer = nullptr;  // nodes: owned by the scene graph
    eng::Menu* headerMenu = nullptr;
    std::map<std::string, std::string> koreanStrings;
    std::map<std::string, std::string> englishStrings;
    eng::SkeletonNode* menuSkeleton = nullptr;
    std::vector<int> soundIds;  // -1 for a sound not started
    bool starting = false;
    bool updateRequired = false;
    bool firstSetup = false;
    bool offline = false;
    // Server answers hold it weakly: none reaches a scene that is gone.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// The live main scene (null while there is none): the host's resume call reaches it here.
extern MainScene* mainScene;
