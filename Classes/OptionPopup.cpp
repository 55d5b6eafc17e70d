/*
 * Builds a settings panel as one node tree and turns taps on it into entry numbers for its opener.
 * The constructor puts a blocking layer and a panel picture in place, adds a menu to the panel and
 * fills the layout's slots with icons and labelled buttons. Each button carries its entry number
 * as its tag, so one handler serves the entries and the close button. The tree owns the nodes; the
 * class keeps plain pointers to the layer and the menu.
 */
#include "OptionPopup.h"

#include <vector>

#include "CommonPopup.h"
#include "GameFonts.h"
#include "Language.h"
#include "ScaleMenuItem.h"
#include "SettingsKeys.h"
#include "SoundKinds.h"
#include "Util.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr const char* kOptionFolder = "common/img/popup/option/";
constexpr eng::Color4B kOptionTextColor{72, 42, 20, 255};

struct Layout {
    const char* picture;
    std::vector<float> slots;
    std::vector<int> entries;  // entry index per slot; -1: an empty slot
};

// `slots` and `entries` must have the same length, since the constructor uses one index for both.
// Only FIVE yields buttons: language at x 133, grown-ups at 334, privacy at 535. The -1 slots of
// the other two are passed over.
Layout layoutOf(OptionPopup::E_CATEGORY variant) {
    switch (variant) {
        case OptionPopup::FOUR:
            return {"popup_back_4.png", {146, 351}, {-1, -1}};
        case OptionPopup::FIVE:
            return {"popup_back_5.png",
                    {133, 334, 535},
                    {OptionPopup::kLanguageEntry, OptionPopup::kGrownUpsEntry,
                     OptionPopup::kPrivacyEntry}};
        case OptionPopup::SIX:
            return {"popup_back_6.png", {137, 340, 537, 737}, {-1, -1, -1, -1}};
    }
    // Reached only with a value outside the enum: no picture name and no slots, so no entries.
    return {"", {}, {}};
}

}  // namespace

// The picture path is built from the parameter, because variant_ is declared, and so initialised,
// after panelPicture_.
OptionPopup::OptionPopup(E_CATEGORY variant, Callback callback)
    : callback_(std::move(callback)),
      panelPicture_(std::string(kOptionFolder) + layoutOf(variant).picture),
      variant_(variant) {
    // The panel must exist first: getPanel() finds it by its tag, its size becomes the menu's, and
    // the close button and the entries go in through menu_.
    makeBlockMenu();
    eng::Node* panel = getPanel();
    auto menu = eng::Menu::create();
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    menu->setContentSize(panel->getContentSize());
    panel->addChild(menu, 4);
    menu_ = menu.get();
    createCloseButton();
    const Layout layout = layoutOf(variant_);
    for (std::size_t i = 0; i < layout.slots.size(); ++i)
        if (layout.entries[i] >= 0) addEntry(layout.entries[i], layout.slots[i]);
}

// The panel is a child of the blocking layer, not of this node, so the search starts there. Null
// until makeBlockMenu() has set the layer.
eng::Node* OptionPopup::getPanel() const {
    return blockLayer_ ? blockLayer_->getChildByTag(kPanelTag) : nullptr;
}

void OptionPopup::makeBlockMenu() {
    auto layer = CommonPopup::createBlockLayer();
    blockLayer_ = layer.get();
    addChild(layer);
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto panel = eng::Sprite::create(panelPicture_);
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setTag(kPanelTag);
    panel->setPosition(win.width / 2, win.height / 2);
    blockLayer_->addChild(panel, 1);
}

void OptionPopup::createCloseButton() {
    const eng::Size panel = getPanel()->getContentSize();
    auto close =
        eng::make<ScaleMenuItem>(std::string(kOptionFolder) + "button_close.png",
                                 [this](eng::Ref* sender) { callbackMenuButtons(sender); });
    close->setAnchorPoint({0.5f, 0.5f});
    // The menu sits at the panel's origin with the panel's size, so panel coordinates hold for its
    // items: 14 units in from the top right corner.
    close->setPosition(panel.width - 14, panel.height - 14);
    close->setTag(kCloseTag);
    menu_->addItem(close);
}

void OptionPopup::addEntry(int index, float x) {
    const Language language = Language::current(Language::Default::English);
    std::string icon;
    std::string text;
    if (index == kLanguageEntry) {
        // The icon names the language the switch leads to.
        icon = std::string("icon_setup_language_") + language.other().folderWord() + ".png";
        text = language.pick("언어", "Language");
    } else if (index == kGrownUpsEntry) {
        icon = "icon_setup_grownup.png";
        text = language.pick("보호자", "For grown-ups");
    } else {
        icon = "icon_setup_privacy.png";
        text = language.pick("개인정보방침", "Privacy Policy");
    }
    eng::Node* panel = getPanel();
    auto picture = eng::Sprite::create(std::string(kOptionFolder) + icon);
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setPosition(x, 203);
    picture->setName("icon");
    panel->addChild(picture, 2);

    auto button =
        eng::make<ScaleMenuItem>(std::string(kOptionFolder) + "button.png",
                                 [this](eng::Ref* sender) { callbackMenuButtons(sender); });
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(x, 99);
    button->setTag(index);
    menu_->addItem(button);

    auto label = eng::Label::createWithTTF(text, kGameFont, 22, {}, eng::TextHAlign::Center);
    label->setTextColor(kOptionTextColor);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setName("label");
    // The label is the button's child, so it is centred in the button's own coordinates, not the
    // panel's.
    const eng::Size size = button->getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    button->addChild(label);
}

void OptionPopup::callbackMenuButtons(eng::Ref* sender) {
    if (!sender) return;
    if (SoundKinds::effects())
        eng::AudioEngine::shared().play2d("sound/ui_base_2.mp3", false, 1.0f);
    // The opener's answer may take the popup away; keep it until this returns.
    eng::RefPtr<OptionPopup> keepAlive(this);
    switch (static_cast<eng::Node*>(sender)->getTag()) {
        case kCloseTag:
            removeFromParentAndCleanup(true);
            break;
        case kPrivacyEntry:
            if (callback_) callback_(kPrivacyEntry);
            break;
        case kLanguageEntry:
        case kGrownUpsEntry: {
            // The tag is copied before the callback, which may take the popup and its buttons
            // down. The panel is removed only after the opener has been told.
            const int entry = static_cast<eng::Node*>(sender)->getTag();
            if (callback_) callback_(entry);
            removeFromParentAndCleanup(true);
            break;
        }
        default:
            break;
    }
}
