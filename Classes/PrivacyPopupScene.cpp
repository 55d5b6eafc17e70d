/*
 * Builds the consent panel in two passes and runs it from one callback. setUi puts the background,
 * the panel and its pictures and texts in place; setMenu then lays the touch items over that
 * panel. Touches arrive in menuButtonCallbacks, which picks the action by the sender's tag. The
 * ticked state is kept nowhere but in the visibility of the row highlights: clickTermBox flips it,
 * isCheckEnable reads it and the accept button follows. Accepting stores the consent, fades out
 * and loads the main menu.
 */
#include "PrivacyPopupScene.h"

#include <string>

#include "GameFonts.h"
#include "Language.h"
#include "MainScene.h"
#include "SceneFiles.h"
#include "SettingsKeys.h"
#include "SoundKinds.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr const char* kPrivacyFolder = "common/img/popup/privacy/";
constexpr eng::Color4B kPrivacyTextColor{73, 42, 21, 255};
constexpr float kTermsRowY = 165;  // rows and their parts sit this far below the panel top
constexpr float kPrivacyRowY = 253;

std::string consentPicture(const std::string& name) {
    return std::string(kPrivacyFolder) + name;
}

// The consent is built in Korean only for a stored 1; anything else is English.
Language consentLanguage() {
    return Language::current(Language::Default::English);
}

eng::RefPtr<eng::Label> makeLabel(const char* text, float size, eng::TextHAlign align) {
    eng::TextStyle style;
    style.textColor = kPrivacyTextColor;
    style.hAlign = align;
    return eng::Label::create(text, kGameFont, size, style);
}

// The point is in the coordinates of the parent the sprite is added to. Pass false for visible for
// parts that show only while their row is ticked.
eng::RefPtr<eng::Sprite> placed(const std::string& file, eng::Vec2 at, bool visible = true) {
    auto sprite = eng::Sprite::create(file);
    sprite->setPosition(at);
    sprite->setVisible(visible);
    return sprite;
}

}  // namespace

eng::RefPtr<eng::Scene> PrivacyPopupScene::createScene() {
    auto layer = eng::make<PrivacyPopupScene>();
    // setUi has to run first: setMenu finds the panel by its tag and adds the menu to it, so
    // without setUi there would be nothing to build on.
    layer->setUi();
    layer->setMenu();
    return eng::Scene::createWithLayer(layer);
}

void PrivacyPopupScene::setUi() {
    const Language language = consentLanguage();
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    const eng::Vec2 centre(win.width / 2, win.height / 2);

    addChild(placed(consentPicture("background.jpg"), centre), 0);

    auto panelPicture =
        placed(consentPicture(std::string("popup") + language.suffix() + ".png"), centre);
    addChild(panelPicture, 1, kPanelTag);
    eng::Node* box = panelPicture.get();
    // From here on positions are relative to the panel. y grows upwards, so a distance from the
    // top is taken off h: the terms row lies at h - 165 and the privacy row at h - 253.
    const float w = box->getContentSize().width;
    const float h = box->getContentSize().height;

    auto title = makeLabel(
        language.pick("서비스 약관 / 개인정보 보호 정책", "Term of Service / Privacy Policy"), 31,
        eng::TextHAlign::Center);
    title->setPosition(w / 2, h - 65);
    box->addChild(title, 3);

    const std::string highlight = std::string("form_select") + language.suffix() + ".png";
    // Both highlights start hidden, which isCheckEnable reads as not ticked. They carry tags
    // because clickTermBox has to find them again.
    box->addChild(placed(consentPicture(highlight), {w / 2, h - kTermsRowY}, false), 0,
                  kTermsHighlightTag);
    box->addChild(placed(consentPicture(highlight), {w / 2, h - kPrivacyRowY}, false), 0,
                  kPrivacyHighlightTag);

    const struct {
        const char* korean;
        const char* english;
        float y;
    } rows[] = {
        {"서비스 이용 약관 동의 (필수)", "I've read and accept the terms of Service (Rquired)",
         kTermsRowY},
        {"개인정보 수집 및 이용 동의 (필수)", "I've read and Accept the Privacy Policy (Required)",
         kPrivacyRowY},
    };
    for (const auto& row : rows) {
        auto label = makeLabel(language.pick(row.korean, row.english), 20, eng::TextHAlign::Left);
        // Anchored at the middle of the left edge, so both texts start at x 126 whatever their
        // length in either language.
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(126, h - row.y);
        box->addChild(label, 3);
    }

    const std::string frame = std::string("form") + language.suffix() + ".png";
    box->addChild(placed(consentPicture(frame), {w / 2, h - kTermsRowY}), 0);
    box->addChild(placed(consentPicture(frame), {w / 2, h - kPrivacyRowY}), 0);

    const struct {
        float y;
        int tickTag;
    } ticks[] = {{kTermsRowY, kTermsTickTag}, {kPrivacyRowY, kPrivacyTickTag}};
    // check.png stays visible in each row; check_select.png lies on the same spot and is hidden
    // until the row is ticked. Only the second changes, so only it needs a tag.
    for (const auto& tick : ticks) {
        box->addChild(placed(consentPicture("check.png"), {98, h - tick.y}), 3);
        box->addChild(placed(consentPicture("check_select.png"), {98, h - tick.y}, false), 3,
                      tick.tickTag);
    }
}

void PrivacyPopupScene::setMenu() {
    const Language language = consentLanguage();
    eng::Node* box = panel();
    const float w = box->getContentSize().width;
    const float h = box->getContentSize().height;
    const auto handler = [this](eng::Ref* sender) { menuButtonCallbacks(sender); };

    // Anchor and position at zero make the menu's coordinates those of the panel, so the items use
    // the same offsets from h as the pictures in setUi.
    auto items = eng::Menu::create();
    items->setAnchorPoint({0, 0});
    items->setPosition(0, 0);
    menu = items.get();
    box->addChild(items, 2);

    const struct {
        int tag;
        float y;
    } areas[] = {{kTermsRowTag, kTermsRowY}, {kPrivacyRowTag, kPrivacyRowY}};
    for (const auto& area : areas) {
        // The touch area has no picture. Anchored at its left middle, it covers x 76 to 576 and 35
        // points above and below the row's line: 130 to 200 below the panel top for the terms, 218
        // to 288 for the privacy policy, so the two never overlap.
        auto item = eng::MenuItem::create({500, 70}, handler);
        item->setAnchorPoint({0, 0.5f});
        item->setPosition(76, h - area.y);
        item->setTag(area.tag);
        menu->addChild(item);
    }

    // The privacy link sits one point lower than its row.
    const float linkX = language.pick(664.0f, 720.0f);
    const struct {
        int tag;
        float y;
    } links[] = {{kTermsViewTag, h - kTermsRowY}, {kPrivacyViewTag, h - kPrivacyRowY - 1}};
    for (const auto& link : links) {
        auto item = eng::MenuItemLabel::create(
            makeLabel(language.pick("읽기", "View"), 21, eng::TextHAlign::Center), handler);
        item->setAnchorPoint({0.5f, 0.5f});
        item->setPosition(linkX, link.y);
        item->setTag(link.tag);
        menu->addChild(item);
    }

    // Starts disabled and with the off picture as its normal look, to match two unticked rows.
    // clickTermBox changes the enabled state and both pictures together later.
    auto accept =
        eng::MenuItemSprite::create(eng::Sprite::create(consentPicture("button_off.png")),
                                    eng::Sprite::create(consentPicture("button_on.png")), handler);
    accept->setAnchorPoint({0.5f, 0.5f});
    accept->setPosition(w / 2, h - 351);
    accept->setTag(kAcceptTag);
    accept->setEnabled(false);
    auto caption = makeLabel(language.pick("확인", "Accept"), 27, eng::TextHAlign::Center);
    caption->setAnchorPoint({0.5f, 0.5f});
    caption->setPosition(accept->getContentSize().width / 2, accept->getContentSize().height / 2);
    accept->addChild(caption, 3);
    menu->addChild(accept);
}

// Null until setMenu has made the menu, or when no child carries the accept tag, so callers test
// the result.
eng::MenuItemSprite* PrivacyPopupScene::acceptButton() const {
    return menu ? menu->getChildByTag<eng::MenuItemSprite>(kAcceptTag) : nullptr;
}

// With effects on, the click sounds before the action, whichever item was pressed. A sender that
// is not a node gives kInvalidTag, which ends in the default case and does nothing.
void PrivacyPopupScene::menuButtonCallbacks(eng::Ref* sender) {
    if (SoundKinds::effects())
        eng::AudioEngine::shared().play2d("sound/ui_base_2.mp3", false, 1.0f);
    auto* item = dynamic_cast<eng::Node*>(sender);
    switch (item ? item->getTag() : eng::Node::kInvalidTag) {
        case kTermsRowTag:
            clickTermBox(kTermsHighlightTag);
            break;
        case kPrivacyRowTag:
            clickTermBox(kPrivacyHighlightTag);
            break;
        case kTermsViewTag:
        case kPrivacyViewTag:
            clickViewBox(item->getTag());
            break;
        case kAcceptTag:
            clickAcceptButton();
            break;
        default:
            break;
    }
}

// Flips one row and then brings the accept button into line with both. Tag 9 flips nodes 9 and 4,
// tag 10 flips nodes 10 and 5, so the header's tags must keep that distance of five.
void PrivacyPopupScene::clickTermBox(int tag) {
    eng::Node* box = panel();
    // The tick mark's tag is five below its highlight's.
    for (int t : {tag, tag - 5})
        if (eng::Node* node = box->getChildByTag(t)) node->setVisible(!node->isVisible());

    eng::MenuItemSprite* accept = acceptButton();
    if (!accept) return;
    // Asked after the flip, so it sees the new state: unticking one of two ticked rows disables
    // the button again.
    const bool both = isCheckEnable();
    accept->setEnabled(both);
    // The two pictures trade places: the enabled button rests on button_on.png and shows
    // button_off.png while pressed.
    accept->setNormalImage(
        eng::Sprite::create(consentPicture(both ? "button_on.png" : "button_off.png")));
    accept->setSelectedImage(
        eng::Sprite::create(consentPicture(both ? "button_off.png" : "button_on.png")));
}

// Reads the highlights' visibility rather than a flag of its own. A highlight that is not found
// counts as unticked.
bool PrivacyPopupScene::isCheckEnable() {
    eng::Node* box = panel();
    for (int tag : {kTermsHighlightTag, kPrivacyHighlightTag}) {
        eng::Node* highlight = box->getChildByTag(tag);
        if (!highlight || !highlight->isVisible()) return false;
    }
    return true;
}

// The path is put together as /policy/, the language's folder word and then service/ or privacy/,
// and goes behind the site's address. A tag other than the two links returns before the web view
// is opened.
void PrivacyPopupScene::clickViewBox(int tag) {
    std::string path =
        std::string("/policy/") + Language::current(Language::Default::English).folderWord() + "/";
    if (tag == kTermsViewTag)
        path += "service/";
    else if (tag == kPrivacyViewTag)
        path += "privacy/";
    else
        return;
    Util::getInstance()->openNativeWebView(MainScene::policySite() + path);
}

void PrivacyPopupScene::clickAcceptButton() {
    if (eng::MenuItemSprite* accept = acceptButton()) accept->setEnabled(false);
    // The rows too: re-ticking one during the fade would enable the button again and let a
    // second acceptance start a second change of scene.
    if (menu) menu->setEnabled(false);

    // Stored and flushed before the fade begins, so that ending the program while the screen
    // darkens does not lose the consent.
    auto& settings = eng::SettingsStore::shared();
    settings.setBoolForKey(SettingsKeys::kIsCheckPrivacy, true);
    settings.flush();

    // The cover starts transparent and, at order 100, lies over the background at 0 and the panel
    // at 1.
    auto cover = eng::ColorLayer::create({0, 0, 0, 255}, 1280, 720);
    cover->setOpacity(0);
    cover->runAction(eng::Sequence::create({eng::FadeIn::create(1.5f), eng::RemoveSelf::create()}));
    addChild(cover, 100);

    // This delay equals the cover's fade time, so loading begins once the screen is black; change
    // the two together. The main menu is made only in the load's callback, when its files have
    // been brought in.
    runAction(eng::Sequence::create({
        eng::DelayTime::create(1.5f),
        eng::CallFunc::create([this] {
            SceneFiles::load(SceneFiles::mainKey(), this, [] {
                eng::SceneManager::shared().replaceScene(MainScene::createScene());
            });
        }),
    }));
}
