/*
 * Lays the kept cards out on an open book, one spread at a time, and enlarges a tapped card over a
 * cover. The cards are read once in init; after that spread_ alone decides what is visible,
 * through shownCards and the two page checks. turnPage changes spread_ and calls showSpread, which
 * rebuilds the card menu and the arrows' state. A big card exists exactly while a child tagged
 * kBigCardTag does, and the tap handler, the closer and the Back key all go by that tag.
 */
#include "CardAlbumScene.h"

#include <algorithm>
#include <cstdlib>

#include "CommonPopup.h"
#include "Language.h"
#include "MainScene.h"
#include "MyMenuItem.h"
#include "PressedLook.h"
#include "ScaleMenuItem.h"
#include "SettingsKeys.h"
#include "SoundKinds.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/StringFormat.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr const char* kFolder = "album/";
// Card pictures are 440 wide; on a page they are a hand's width.
constexpr float kCardScale = 0.32f;
constexpr float kBigScale = 1.0f;
// Places on the open book: the left page's two rows, then the right page's.
constexpr eng::Vec2 kPlaces[CardAlbumScene::kCardsPerSpread] = {
    {205, 405}, {375, 405}, {205, 200}, {375, 200}, {649, 405}, {819, 405}, {649, 200}, {819, 200}};
// A little tilt each, always the same for a place, as pictures stuck in by hand.
constexpr float kTilts[CardAlbumScene::kCardsPerSpread] = {-4, 3, 2, -3, 3, -2, -4, 4};

void playEffect(const char* path) {
    if (SoundKinds::effects()) eng::AudioEngine::shared().play2d(path, false, 1.0f);
}

}  // namespace

eng::RefPtr<eng::Scene> CardAlbumScene::createScene() {
    return eng::Scene::createWithLayer(create());
}

// Returns null when init fails, so a half-built layer is never handed out.
eng::RefPtr<CardAlbumScene> CardAlbumScene::create() {
    auto layer = eng::make<CardAlbumScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

bool CardAlbumScene::init() {
    if (!eng::Layer::init()) return false;
    // Needed for onKeyReleased to receive the Back key.
    setKeyboardEnabled(true);
    // A snapshot: a card earned later appears when the scene is next created.
    cards_ = CardAlbum::cards();
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    eng::SpriteFrameCache::shared().addSpriteFramesWithFile("data_game.plist", "data_game.png");

    auto book = eng::Sprite::create(std::string(kFolder) + "book.png");
    book->setAnchorPoint({0, 0});
    book->setPosition(0, 0);
    addChild(book, 0);

    auto cards = eng::Menu::create();
    cards->setPosition(0, 0);
    addChild(cards, 2);
    // Kept apart from the buttons' menu so that showSpread can empty it completely. The bare
    // pointers kept here rely on the scene tree to own the nodes.
    cardMenu_ = cards.get();

    auto menu = eng::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 10);
    menu_ = menu.get();
    auto home = eng::make<MyMenuItem>(
        "home.png", [this](eng::Ref*) { goHome(); }, true);
    home->setPosition(968, win.height - 51);
    home->setTag(kHomeTag);
    menu_->addItem(home);
    auto next = eng::make<ScaleMenuItem>(std::string(kFolder) + "arrow_next.png",
                                         [this](eng::Ref*) { turnPage(1); });
    next->setPosition(976, win.height / 2);
    next->setTag(kNextTag);
    menu_->addItem(next);
    next_ = next.get();
    auto previous = eng::make<ScaleMenuItem>(std::string(kFolder) + "arrow_previous.png",
                                             [this](eng::Ref*) { turnPage(-1); });
    previous->setPosition(48, win.height / 2);
    previous->setTag(kPreviousTag);
    menu_->addItem(previous);
    previous_ = previous.get();

    if (cards_.empty()) {
        // An album not begun yet: a friendly picture on the first page, no empty places.
        auto empty = eng::Sprite::create(std::string(kFolder) + "empty.png");
        empty->setPosition(290, 300);
        addChild(empty, 1);
    }
    // Has to come last, because it uses cardMenu_ and both arrows. With no cards it simply hides
    // the arrows.
    showSpread();
    return true;
}

// With eight cards to a spread and 11 in the album, spread 0 covers 0 to 7 and spread 1 covers 8
// to 10. A spread past the end gives an empty list.
std::vector<CardAlbum::Card> CardAlbumScene::shownCards() const {
    const std::size_t from = static_cast<std::size_t>(spread_) * kCardsPerSpread;
    if (from >= cards_.size()) return {};
    const std::size_t to = std::min(cards_.size(), from + kCardsPerSpread);
    return {cards_.begin() + static_cast<long>(from), cards_.begin() + static_cast<long>(to)};
}

bool CardAlbumScene::hasNextPage() const {
    // Asks whether the next spread's first card exists: of 11 cards, 8 < 11 allows one turn and 16
    // < 11 stops the second. Exactly eight cards never open an empty spread.
    return static_cast<std::size_t>(spread_ + 1) * kCardsPerSpread < cards_.size();
}

bool CardAlbumScene::hasPreviousPage() const {
    return spread_ > 0;
}

bool CardAlbumScene::turnPage(int direction) {
    // A direction of 0 counts as backwards. A refused turn changes nothing and makes no sound.
    if (direction > 0 ? !hasNextPage() : !hasPreviousPage()) return false;
    spread_ += direction > 0 ? 1 : -1;
    playEffect("sound/page_turn.mp3");
    showSpread();
    return true;
}

void CardAlbumScene::showSpread() {
    // The arrows sit in the other menu, so a turn started by an arrow does not remove the item
    // whose callback is running.
    cardMenu_->removeAllChildren();
    const auto shown = shownCards();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        auto picture = eng::Sprite::create("card/" + shown[i].picture);
        auto item = eng::ImageMenuItem::create();
        // Both states show the same frame, so pressing does not swap the picture.
        item->setNormalSpriteFrame(picture->getSpriteFrame());
        item->setSelectedSpriteFrame(picture->getSpriteFrame());
        PressedLook::apply(*item);
        const int place = static_cast<int>(i);
        // place counts within the visible spread, not the whole album. It stays right because the
        // items are made anew on each turn.
        item->setCallback([this, place](eng::Ref*) { showBig(place); });
        item->setScale(kCardScale);
        item->setRotation(kTilts[i]);
        item->setPosition(kPlaces[i]);
        item->setTag(kFirstCardTag + place);
        // Starts invisible so that the fade-in has something to raise.
        item->setOpacity(0);
        item->runAction(eng::FadeIn::create(0.3f));
        cardMenu_->addItem(item);
    }
    // Arrows that lead nowhere are disabled as well as hidden.
    next_->setVisible(hasNextPage());
    next_->setEnabled(hasNextPage());
    previous_->setVisible(hasPreviousPage());
    previous_->setEnabled(hasPreviousPage());
}

void CardAlbumScene::showBig(int place) {
    const auto shown = shownCards();
    // The tag test keeps a second card from opening on top of the first.
    if (place < 0 || static_cast<std::size_t>(place) >= shown.size() || getChildByTag(kBigCardTag))
        return;
    // Refers into the local list, so it must not be captured by a callback that outlives this
    // function.
    const CardAlbum::Card& card = shown[static_cast<std::size_t>(place)];
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto cover = CommonPopup::createBlockLayer();
    cover->setTag(kBigCardTag);
    // Depth 20 places the cover above the button menu at 10.
    addChild(cover, 20);
    // The whole window closes it again: one more tap, wherever it lands.
    auto closer = eng::MenuItem::create(win, [this](eng::Ref*) {
        // Looks the cover up by tag rather than holding a pointer to it, so nothing happens if it
        // has already gone.
        if (eng::Node* big = getChildByTag(kBigCardTag)) big->removeFromParentAndCleanup(true);
    });
    closer->setAnchorPoint({0, 0});
    closer->setPosition(0, 0);
    auto closeMenu = eng::Menu::create({closer});
    closeMenu->setPosition(0, 0);
    cover->addChild(closeMenu, 5);
    auto big = eng::Sprite::create("card/" + card.picture);
    big->setPosition(win.width / 2, win.height / 2);
    // Starts at the size the card has on the page and springs up to full size.
    big->setScale(kCardScale);
    big->runAction(eng::EaseElasticOut::create(eng::ScaleTo::create(0.8f, kBigScale), 0.4f));
    cover->addChild(big, 6);

    // The card's spoken name: the number after the stage in its picture name ("1-3.png").
    const auto dash = card.picture.find('-');
    // For "1-3_snow.png" atoi starts after the dash, reads 3 and stops at the underscore, giving
    // card_3.mp3. Without a dash or digits the number is 0 and no name is spoken.
    const int number = dash == std::string::npos ? 0 : std::atoi(card.picture.c_str() + dash + 1);
    const Language language = Language::current(Language::Default::English);
    if (number > 0 && SoundKinds::voices())
        eng::AudioEngine::shared().play2d(
            language.resourceFolder() + "card_" + std::to_string(number) + ".mp3", false, 1.0f);
    playEffect("sound/ui_base_4.mp3");
}

// Back undoes one step at a time: the first press closes a big card, the next one leaves the
// album.
void CardAlbumScene::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key != eng::KeyCode::Back) return;
    if (eng::Node* big = getChildByTag(kBigCardTag)) {
        big->removeFromParentAndCleanup(true);
        return;
    }
    goHome();
}

void CardAlbumScene::goHome() {
    // The change of scene takes a one-second fade; the flag keeps another tap or Back press from
    // starting a second one.
    if (leaving_) return;
    leaving_ = true;
    playEffect("sound/ui_base_1.mp3");
    eng::AudioEngine::shared().stopAll();
    eng::SceneManager::shared().replaceSceneWithFade(MainScene::createScene(), 1.0f,
                                                     eng::Color3B::black());
}
