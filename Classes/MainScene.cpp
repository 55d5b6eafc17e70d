/*
 * Builds the menu once in init() and makeBg(), then lets the answer to the init-data request
 * decide what goes on top of it. requestInfo() leads through onInitData() to a notice, to the
 * update question, or to the header followed by the event and promotion popups. Two flags steer
 * most of it: firstSetup stays true until a usable answer has built the header, and starting locks
 * the menu once the start bar or the album is pressed. The event popups work through the shared
 * eventList from its front, whether the popup's own callback, the back key or the host's resume
 * moves them on. Popups are found and closed by tag, so a new one needs a tag the back key handler
 * knows.
 */
#include "MainScene.h"

#include <cstdlib>
#include <ctime>

#include "AdAppPopup.h"
#include "CardAlbumScene.h"
#include "CommonPopup.h"
#include "CommonRPC.h"
#include "EventAppPopup.h"
#include "GrownUpsPopup.h"
#include "Language.h"
#include "MyMenuItem.h"
#include "OfflinePlay.h"
#include "OptionPopup.h"
#include "ParentalGate.h"
#include "RideLimit.h"
#include "ScaleMenuItem.h"
#include "SceneFiles.h"
#include "SelectCharacterScene.h"
#include "SettingsKeys.h"
#include "SleepScene.h"
#include "SoundKinds.h"
#include "TextTable.h"
#include "ToastBox.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/base/Log.h"
#include "engine/media/AnimationCache.h"
#include "engine/media/Files.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/store/SettingsStore.h"

// Set by init() and cleared by the destructor, and then only if it still points at the scene being
// destroyed.
MainScene* mainScene = nullptr;

namespace {

constexpr const char* kDefaultPolicySite = "https://policy.example.org";

// The local static is built on first use, so a caller can set it at any point without depending on
// initialisation order between source files.
MainScene::SceneFactory& selectionFactory() {
    static MainScene::SceneFactory factory;
    return factory;
}

std::string& policySiteSetting() {
    static std::string site = kDefaultPolicySite;
    return site;
}

Language language() {
    return Language::current(Language::Default::English);
}

void playEffect(const std::string& path) {
    if (SoundKinds::effects()) eng::AudioEngine::shared().play2d(path, false, 1.0f);
}

// Runs when the files have loaded, so the ride limit is asked again here. It comes before the
// factory: with the rides used up, even a replaced selection scene gives way to the sleeping bus.
eng::RefPtr<eng::Scene> makeSelectionScene() {
    // Today's rides are done: the start bar leads to the sleeping bus, as the ending does.
    if (RideLimit::isReached()) return SleepScene::createScene();
    if (selectionFactory()) return selectionFactory()();
    return SelectCharacterScene::createScene();
}

// The popups sit at the scene layer's origin.
template <class T>
void placeAtOrigin(T& node) {
    node->setAnchorPoint({0, 0});
    node->setPosition(0, 0);
}

}  // namespace

// --- creation ---

eng::RefPtr<MainScene> MainScene::create() {
    auto layer = eng::make<MainScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

eng::RefPtr<eng::Scene> MainScene::createScene() {
    return eng::Scene::createWithLayer(create());
}

void MainScene::setSelectionSceneFactory(SceneFactory factory) {
    selectionFactory() = std::move(factory);
}

void MainScene::setPolicySite(const std::string& baseUrl) {
    // The default is chosen before the slashes are cut, so "a//" becomes "a", while "/" alone ends
    // up empty and does not fall back to the default. Addresses are built by appending
    // "/policy/...", which is why no slash may remain.
    std::string site = baseUrl.empty() ? kDefaultPolicySite : baseUrl;
    while (!site.empty() && site.back() == '/') site.pop_back();
    policySiteSetting() = site;
}

std::string MainScene::policySite() {
    return policySiteSetting();
}

MainScene::MainScene() = default;

MainScene::~MainScene() {
    // During a change from one main scene to another the new one may already have registered
    // itself; without this test the old one's end would wipe the new pointer.
    if (mainScene == this) mainScene = nullptr;
}

bool MainScene::init() {
    if (!eng::Layer::init()) return false;
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    Util* util = Util::getInstance();
    util->gameInfo.backgroundImage = "main/bus_main_back.jpg";
    util->gameInfo.titleSound = "sound/title";
    util->gameCategory = 0;
    util->gameIndex = 0;

    // Must be true before makeBg() below, which returns at once otherwise. setHeader() tests it
    // too.
    firstSetup = true;
    soundIds.clear();
    mainScene = this;

    setKeyboardEnabled(true);

    // Both tables are kept, so text() follows a language switch at its next call without reloading
    // anything.
    koreanStrings = TextTable::load("strings_theme.xml");
    englishStrings = TextTable::load("strings_theme_en.xml");

    // The frames have to be in the cache before the loading animation below looks them up by name.
    auto& frames = eng::SpriteFrameCache::shared();
    frames.addSpriteFramesWithFile("img_icon.plist", "img_icon.png");
    frames.addSpriteFramesWithFile("img_box.plist", "img_box.png");

    // The second picture is used twice so that the loop runs 1, 2, 3, 2 and back to 1 without a
    // jump: four frames of 0.2 s, 0.8 s a round. It has to be registered before makeBg(), whose
    // request may show the loading cover at once.
    auto animation = eng::FrameAnimation::create();
    for (const char* name : {"load_1.png", "load_2.png", "load_3.png", "load_2.png"})
        animation->addSpriteFrame(frames.getSpriteFrameByName(name));
    animation->setDelayPerUnit(0.2f);
    eng::AnimationCache::shared().addAnimation(animation, "load_anim");

    // Whatever the sound switch says; the grown-ups may have turned music off.
    if (SoundKinds::music()) eng::MusicEngine::shared().playBackgroundMusic("back.mp3", true);

    // makeBg() adds the picture and the skeleton to this layer, so it must exist first. It sits at
    // 0, under the header's plate at 2 and the menu at 3.
    auto background = eng::Layer::create();
    backgroundLayer = background.get();
    addChild(background, 0);

    makeBg();
    // What the rest of this language's game needs, behind whatever the child opens next.
    SceneFiles::loadLanguageInBackground(language().isKorean());
    return true;
}

// The order matters at both ends: the menu comes first because the buttons are added to it, and
// requestInfo() last because its outcome adds header buttons to that same menu.
void MainScene::makeBg() {
    if (!firstSetup) return;
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    Util* util = Util::getInstance();

    auto menu = eng::Menu::create();
    placeAtOrigin(menu);
    headerMenu = menu.get();
    addChild(menu, 3);

    auto bg = eng::Sprite::create(util->gameInfo.backgroundImage);
    placeAtOrigin(bg);
    bg->setName("bg");
    backgroundLayer->addChild(bg);

    auto skeleton = eng::SkeletonNode::create("main/bus_main.json", "main/bus_main.atlas", 1);
    skeleton->setAnchorPoint({0.5f, 0.5f});
    // Measured down from the top edge, so the bus keeps its distance to the top in a taller
    // window; the start bar below is measured up from the bottom.
    skeleton->setPosition(438, win.height - 375);
    skeleton->setAnimation(0, "1", true);
    menuSkeleton = skeleton.get();
    backgroundLayer->addChild(skeleton, 2);

    auto start = eng::make<MyMenuItem>(
        "main/start_bar.png", [this](eng::Ref* s) { game_call(s); }, false);
    start->setPosition(913, 97);
    start->setName("start");
    headerMenu->addChild(start, 3);

    // High on the left, clear of the bottom corners where a wrist rests on the screen.
    auto album =
        eng::make<ScaleMenuItem>("main/button_album.png", [this](eng::Ref* s) { album_call(s); });
    // Turns the design height into a distance from the top: 614 - 552 = 62. A window 614 high puts
    // the button at 552, one 700 high at 638.
    album->setPosition(kAlbumButtonAt.x, win.height - (614 - kAlbumButtonAt.y));
    album->setName("album");
    headerMenu->addChild(album, 3);

    // The engine sound loops, so its id must be kept to stop it when the menu is left. With
    // effects off, -1 takes its place and the stopping loops pass over it.
    soundIds.push_back(SoundKinds::effects() ? eng::AudioEngine::shared().play2d(
                                                   "sound/eff_common_main_bus.mp3", true, 1.0f)
                                             : -1);
    playCharacterSound();
    requestInfo();
}

// Waits 4 s, plays one of three voices and calls itself again, so it has no end of its own:
// stopAllActions() on the scene is what breaks the chain. The chain goes on while voices are
// switched off, so switching them on is heard at the next turn.
void MainScene::playCharacterSound() {
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(4.0f), eng::CallFunc::create([this] {
             std::srand(static_cast<unsigned>(std::time(nullptr)));
             static const char* const kVoices[] = {"sound/eff_common_main_bimo_1.mp3",
                                                   "sound/eff_common_main_bimo_2.mp3",
                                                   "sound/eff_common_main_bimo_3.mp3"};
             // The remainder picks the voice: r = 7 gives 7 % 3 = 1, the second file. The 3 must
             // match the length of kVoices.
             const int r = std::rand();
             soundIds.push_back(SoundKinds::voices()
                                    ? eng::AudioEngine::shared().play2d(kVoices[r % 3], false, 1.0f)
                                    : -1);
             playCharacterSound();
         })}));
}

// --- start bar ---

void MainScene::game_call(eng::Ref*) {
    // The first press wins. The flag is shared with album_call(), so a quick tap on both buttons
    // cannot start two scene changes, and nothing sets it back because this scene is about to be
    // replaced.
    if (starting) return;
    starting = true;
    start_game();
}

void MainScene::album_call(eng::Ref*) {
    if (starting) return;
    starting = true;
    playEffect("sound/ui_base_2.mp3");
    // Ends the voice chain and a pending onResume() check; otherwise a new voice could start while
    // the files load, after the ids below have been stopped.
    stopAllActions();
    for (int id : soundIds) {
        if (id < 0) continue;
        eng::AudioEngine::shared().stop(id);
    }
    // The album scene is created in the callback, once its files are loaded, and not at the press.
    SceneFiles::load(SceneFiles::albumKey(), this, [] {
        eng::SceneManager::shared().replaceSceneWithFade(CardAlbumScene::createScene(), 1.0f);
    });
}

// The tap sound and the spoken title are started without storing their ids, so the loop below
// silences the engine and the voices but lets these two play on into the fade.
void MainScene::start_game() {
    playEffect("sound/ui_base_4.mp3");
    const std::string& title = Util::getInstance()->gameInfo.titleSound;
    if (!title.empty() && SoundKinds::voices())
        eng::AudioEngine::shared().play2d(title + language().suffix() + ".mp3", false, 1.0f);
    stopAllActions();
    for (int id : soundIds) {
        // Skipping -1 also matters for the cast below, where it would turn into the largest
        // unsigned value.
        if (id < 0) continue;
        eng::MusicEngine::shared().stopEffect(static_cast<unsigned>(id));
        eng::AudioEngine::shared().stop(id);
    }
    // The files asked for must match the scene makeSelectionScene() will build: the sleeping bus
    // when the limit is reached, the ride selection otherwise. Change both places together.
    SceneFiles::load(
        RideLimit::isReached() ? SceneFiles::sleepKey() : SceneFiles::selectionKey(), this,
        [] { eng::SceneManager::shared().replaceSceneWithFade(makeSelectionScene(), 1.0f); });
}

// --- init data ---

void MainScene::requestInfo() {
    // Without a connection no request is sent and no cover appears; the notice comes directly.
    if (!checkInternet()) {
        showNetworkError();
        return;
    }
    showLoading();
    // The answer may come after this scene is gone. alive_ dies with the scene, so the weak copy
    // tells the callback whether `this` may still be touched; a shared copy would keep it from
    // ever expiring.
    std::weak_ptr<char> alive = alive_;
    CommonRPC::getInstance()->startNetwork([this, alive](bool ok) {
        if (!alive.expired()) onInitData(ok);
    });
}

bool MainScene::checkInternet() {
    Util* util = Util::getInstance();
    return util->isWifiConnected() || util->isNetWorkConnected();
}

void MainScene::showLoading() {
    if (getChildByTag(kLoadingTag)) return;  // one cover, however many requests run
    auto cover = CommonPopup::createBlockLayer();
    placeAtOrigin(cover);
    cover->setTag(kLoadingTag);
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    // Starts without a picture and gets its frames from the animation. If "load_anim" is not in
    // the cache, the cover still blocks the menu, just without a spinner.
    auto spinner = eng::Sprite::create();
    spinner->setPosition(win.width / 2, win.height / 2);
    spinner->setName("spinner");
    if (auto animation = eng::AnimationCache::shared().getAnimation("load_anim"))
        spinner->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    cover->addChild(spinner);
    addChild(cover, 185);
}

void MainScene::onInitData(bool ok) {
    // Comes before any branch, so the cover goes whether the request succeeded or not.
    removeChildByTag(kLoadingTag);
    Util* util = Util::getInstance();
    // An answer without the service's status would read as maintenance.
    if (!ok || (OfflinePlay::on() && !CommonRPC::getInstance()->initAnswerUsable())) {
        // The header waits for a later request that succeeds (firstSetup stays).
        showNetworkError();
        return;
    }
    // Any value but 1 counts as closed, and this is tested before the version, so during
    // maintenance no update is asked for. Whatever the child answers, the app ends.
    if (util->serviceActive != 1) {
        auto popup = eng::make<CommonPopup>(CommonPopup::MAINTENANCE, [](int) { quitApp(); });
        popup->setTag(kMaintenanceTag);
        placeAtOrigin(popup);
        addChild(popup, 180);
        return;
    } else if (util->serverVersionCode > util->getVersionCode()) {
        // Makes the back key do nothing and keeps onResume() from showing promotions. The question
        // shares its tag with the language question, which the back key would otherwise close. A
        // server version of 12 against an installed 11 leads here; equal versions do not.
        updateRequired = true;
        const Language lang = language();
        auto box = eng::make<ToastBox>([](ToastBox*, int) { Util::getInstance()->updateApp(); },
                                       lang.pick("최신 버전으로 업데이트가 필요해요.",
                                                 "Update the app to the latest version."),
                                       lang.pick("확인", "Ok"), "", true);
        box->setTag(kQuestionTag);
        addChild(box, 180);
        return;
    } else {
        // setHeader() has to run while firstSetup is still true. After a language switch it is
        // already false, so the header stays as it is and only the popups are looked at again.
        setHeader();
        showEventPopUp();
    }
    // Reached only with a usable answer from an open service and no update due; the returns above
    // leave the flag true so that the header can still be built later.
    firstSetup = false;
}

void MainScene::showNetworkError() {
    // A second failed request adds no second notice.
    if (getChildByTag(kNetworkErrorTag)) return;
    auto popup = eng::make<CommonPopup>(CommonPopup::NETWORK_ERROR, [this](int) {
        // Read when the notice is answered, not when it is shown.
        if (OfflinePlay::on())
            playOffline();
        else
            quitApp();
    });
    placeAtOrigin(popup);
    popup->setTag(kNetworkErrorTag);
    addChild(popup, 190);
}

// Adds the setup button alone and leaves firstSetup untouched, so a later successful request can
// still build the rest of the header.
void MainScene::playOffline() {
    offline = true;
    eng::log("MainScene: offline, the menu without its ways out and promotions");
    addSetupButton();
}

// --- header ---

void MainScene::addSetupButton() {
    // Both playOffline() and setHeader() call this, so the button may already be there when a
    // request succeeds after offline play.
    if (headerMenu->getChildByTag(kSetupTag)) return;
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto item = eng::make<ScaleMenuItem>("image/main/button_setup.png",
                                         [this](eng::Ref* s) { callbackHeaderButtons(s); });
    item->setAnchorPoint({0.5f, 1.0f});
    item->setPosition(967, win.height - 9);
    item->setTag(kSetupTag);
    headerMenu->addItem(item);
}

void MainScene::setHeader() {
    if (!firstSetup) return;
    offline = false;
    Util* util = Util::getInstance();
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    const std::string folder = eng::Files::shared().getWritablePath();

    auto plate = eng::Sprite::create("image/main/button_ad.png");
    plate->setAnchorPoint({0.5f, 0.5f});
    plate->setPosition(145, win.height - 69);
    plate->setName("button_ad");
    addChild(plate, 2);

    struct Button {
        int tag;
        std::string picture;
        eng::Vec2 position;
    };
    // These icons are read from the writable folder, under the name getImageName() gives for the
    // address in the init data; the plate and the setup button use fixed picture paths.
    const Button buttons[] = {
        {kMoreAppsTag, folder + util->getImageName(util->moreInfo.icon), {102, win.height - 19}},
        {kYoutubeTag, folder + util->getImageName(util->youtubeInfo.img), {216, win.height - 19}},
    };
    for (const Button& b : buttons) {
        if (headerMenu->getChildByTag(b.tag)) continue;
        auto item =
            eng::make<ScaleMenuItem>(b.picture, [this](eng::Ref* s) { callbackHeaderButtons(s); });
        item->setAnchorPoint({0.5f, 1.0f});
        // A picture 100 wide is scaled by 1.12 to 112, one 210 wide by 0.5 to 105. The test for
        // zero below avoids a division by zero when the item has no size.
        const float w = item->getContentSize().width;
        // An icon up to 112 wide is drawn 112 wide, a wider one 105 wide.
        if (w > 0) item->setScale(w <= 112 ? 112 / w : 105 / w);
        item->setPosition(b.position);
        item->setTag(b.tag);
        headerMenu->addItem(item);
    }
    addSetupButton();

    // Reported when the header is built, not with each answer; the matching "click" is sent by
    // callbackHeaderButtons().
    CommonRPC::getInstance()->setUserAction("show", util->getPackageID(), util->getOS(),
                                            util->getLanguage(), 1, 0, 0, 0,
                                            util->moreInfo.package);
}

void MainScene::callbackHeaderButtons(eng::Ref* sender) {
    // Presses during the change to another scene are dropped, so no popup opens and no other app
    // is launched over the fade.
    if (!sender || starting) return;
    playEffect("sound/ui_base_2.mp3");
    Util* util = Util::getInstance();
    switch (static_cast<eng::Node*>(sender)->getTag()) {
        case kMoreAppsTag:
            util->move_app(util->moreInfo.package);
            CommonRPC::getInstance()->setUserAction("click", util->getPackageID(), util->getOS(),
                                                    util->getLanguage(), 1, 0, 0, 0,
                                                    util->moreInfo.package);
            break;
        case kYoutubeTag:
            util->moveYoutube(util->youtubeInfo.link);
            break;
        case kSetupTag: {
            auto popup = eng::make<OptionPopup>(OptionPopup::FIVE,
                                                [this](int index) { onOptionChosen(index); });
            popup->setTag(kOptionTag);
            placeAtOrigin(popup);
            addChild(popup, 180);
            break;
        }
        default:
            break;
    }
}

// Entries other than these three are logged and otherwise ignored.
void MainScene::onOptionChosen(int index) {
    eng::log("%s [%d] %s , Button Index : %d", "MainScene.cpp", __LINE__, __func__, index);
    if (index == OptionPopup::kLanguageEntry)
        changeLanguage();
    else if (index == OptionPopup::kPrivacyEntry)
        showWebView();
    else if (index == OptionPopup::kGrownUpsEntry) {
        // The gate may be answered after this scene has gone, so the same weak check as in
        // requestInfo() guards the call.
        std::weak_ptr<char> alive = alive_;
        ParentalGate::ask([this, alive] {
            if (!alive.expired()) showGrownUps();
        });
    }
}

void MainScene::showGrownUps() {
    if (getChildByTag(kGrownUpsTag)) return;
    // Handing over text() as a function lets the popup look up its words by key in the language
    // current at each call.
    auto popup = eng::make<GrownUpsPopup>([this](const std::string& key) { return text(key); },
                                          [this](int what) { onGrownUpsChanged(what); });
    popup->setTag(kGrownUpsTag);
    placeAtOrigin(popup);
    addChild(popup, 180);
}

void MainScene::onGrownUpsChanged(int what) {
    if (what != GrownUpsPopup::kMusic) return;
    // The menu's own tune follows at once; every other sound from its next start.
    if (SoundKinds::music())
        eng::MusicEngine::shared().playBackgroundMusic("back.mp3", true);
    else
        eng::MusicEngine::shared().stopBackgroundMusic();
}

// --- server-driven popups ---

void MainScene::showEventPopUp() {
    // One popup at a time: its callback drops the front event and calls this method again, and an
    // empty list leads on to the promotion. With two events the child sees the first, the second,
    // then the promotion if one is due.
    Util* util = Util::getInstance();
    if (util->eventList.empty()) {
        showAppAdPoUp();
        return;
    }
    auto popup = eng::make<EventAppPopup>([this] {
        Util* u = Util::getInstance();
        if (!u->eventList.empty()) u->eventList.erase(u->eventList.begin());
        showEventPopUp();
    });
    popup->setTag(kEventPopupTag);
    placeAtOrigin(popup);
    addChild(popup, 180);
}

void MainScene::showAppAdPoUp() {
    Util* util = Util::getInstance();
    if (!util->isTimeToShowPopup() || util->popupList.empty()) return;
    auto popup = eng::make<AdAppPopup>();
    popup->setTag(kAdPopupTag);
    placeAtOrigin(popup);
    addChild(popup, 180);
}

void MainScene::changeLanguage() {
    if (starting) return;
    playEffect("sound/ui_base_1.mp3");
    auto box = eng::make<ToastBox>(
        [this](ToastBox*, int index) {
            // Answers count from 0 in the order the texts are given, so 1 is "yes"; "no" changes
            // nothing.
            if (index == 1) language_call(nullptr);
        },
        text("lang_change"), text("no"), text("yes"), true);
    box->setAnswerPictures("image/toast/answer_no.png", "image/toast/answer_yes.png", 1);
    box->setTag(kQuestionTag);
    addChild(box, 190);
}

void MainScene::language_call(eng::Ref*) {
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto curtain = eng::ColorLayer::create({0, 0, 0, 255}, win.width, win.height);
    curtain->setAnchorPoint({0, 0});
    curtain->setName("curtain");
    // Far above the popups (180 to 190) and the loading cover (185), so the change of language is
    // hidden whatever else is on screen.
    addChild(curtain, 9999);
    curtain->setOpacity(0);

    // Stored before the load, so that language() and text() already answer in the new language
    // when the files arrive and the request goes out. From Korean this stores false, from English
    // true.
    Language::store(language().other().isKorean());

    // The other language's voices and texts come in behind the curtain, then the rest of
    // that language behind the menu.
    eng::ColorLayer* shade = curtain.get();
    // One second to black, then the load, then the request and one second back. The curtain waits
    // for the files but not for the server's answer; the loading cover takes over underneath it.
    curtain->runAction(eng::Sequence::create(
        {eng::FadeIn::create(1.0f), eng::CallFunc::create([this, shade] {
             SceneFiles::load(SceneFiles::mainKey(), this, [this, shade] {
                 requestInfo();
                 shade->runAction(eng::Sequence::create(
                     {eng::FadeOut::create(1.0f), eng::RemoveSelf::create()}));
                 SceneFiles::loadLanguageInBackground(language().isKorean());
             });
         })}));
}

void MainScene::showWebView() {
    // The request language's default, as the servers are told.
    const Language lang = Language::current(Language::Default::Korean);
    // policySite() never ends in a slash, so the parts join with exactly one.
    Util::getInstance()->openNativeWebView(policySite() + "/policy/" + lang.folderWord() +
                                           "/privacy/");
}

// --- back key and quitting ---

void MainScene::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key != eng::KeyCode::Back || updateRequired) return;
    Util* util = Util::getInstance();
    // Handled apart from the other popups: removing it here does not go through its callback, so
    // the front event must be dropped by hand before the next one is shown.
    if (eng::Node* event = getChildByTag(kEventPopupTag)) {
        removeChild(event, true);
        if (!util->eventList.empty()) util->eventList.erase(util->eventList.begin());
        showEventPopUp();
        return;
    }
    // One press closes one popup, the first found in this order. The quit question is in the list,
    // so a second press on back takes it away again instead of stacking another.
    for (int tag : {kAdPopupTag, kGrownUpsTag, kOptionTag, kQuestionTag, kFinishTag}) {
        if (eng::Node* popup = getChildByTag(tag)) {
            removeChild(popup, true);
            return;
        }
    }
    make_finish_popup();
}

void MainScene::make_finish_popup() {
    auto box = eng::make<ToastBox>(
        [](ToastBox*, int index) {
            // 1 is "yes", the second answer; "no" just leaves the menu as it was.
            if (index == 1) quitApp();
        },
        text("finish"), text("no"), text("yes"), true);
    // Staying ("no") is the inviting answer; "yes" goes home.
    box->setAnswerPictures("image/toast/answer_play.png", "image/toast/answer_home.png", 0);
    box->speak(language().soundFolder() + "narr_finish.mp3");
    box->setTag(kFinishTag);
    box->setName("toast");
    addChild(box, 100);
}

void MainScene::quitApp() {
    // The settings must be written out before the scene manager is told to end the app.
    eng::SettingsStore::shared().flush();
    eng::SceneManager::shared().end();
}

bool MainScene::showsFinalNotice() {
    return updateRequired || getChildByTag(kMaintenanceTag);
}

void MainScene::onResume() {
    // The conditions are checked after the 0.3 s, so a popup opened or closed in the meantime
    // counts. The delay runs as an action of this scene, so leaving through the start bar or the
    // album cancels it.
    runAction(eng::Sequence::create({eng::DelayTime::create(0.3f), eng::CallFunc::create([this] {
                                         // A notice that ends the app has no promotion over
                                         // it; a popup still open is still the one to show
                                         // (its event stays first in the list).
                                         if (showsFinalNotice() || getChildByTag(kEventPopupTag) ||
                                             getChildByTag(kAdPopupTag))
                                             return;
                                         Util* util = Util::getInstance();
                                         // With no event popup open, the front entry is dropped
                                         // before showing: a list of A and B shows B, a list of A
                                         // alone goes on to the promotion.
                                         if (!util->eventList.empty())
                                             util->eventList.erase(util->eventList.begin());
                                         showEventPopUp();
                                     })}));
}

std::string MainScene::text(const std::string& key) const {
    const auto& table = language().pick(koreanStrings, englishStrings);
    // find() leaves the table unchanged for an unknown key, which operator[] could not do on a
    // const map, and the miss becomes an empty text.
    const auto it = table.find(key);
    return it == table.end() ? std::string() : it->second;
}
