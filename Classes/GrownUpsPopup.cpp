/*
 * Builds the settings panel once, then redraws it from stored state after each choice. The toggle,
 * limit, reset and close buttons all lead to choose() with a tag. For anything but closing,
 * choose() writes the change, calls refresh() to read the settings back, and only then tells the
 * opener. The buttons are not the source of truth: shownOn_ and shownLimit_ record what refresh()
 * last drew. build() has to run before refresh(), because it fills the node pointers that
 * refresh() updates.
 */
#include "GrownUpsPopup.h"

#include "CommonPopup.h"
#include "GameFonts.h"
#include "RideLimit.h"
#include "ScaleMenuItem.h"
#include "SettingsKeys.h"
#include "SoundKinds.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/StringFormat.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr const char* kFolder = "common/img/popup/grownup/";
constexpr eng::Color4B kTextColor{72, 42, 20, 255};

struct Kind {
    const char* key;
    const char* icon;
    const char* word;  // text table key
};
// The order must match kMusic, kVoices and kEffects, since a toggle's tag is used directly as the
// index here.
constexpr std::array<Kind, 3> kKinds{
    {{SettingsKeys::kMusicOn, "icon_music.png", "grownups_music"},
     {SettingsKeys::kVoicesOn, "icon_voices.png", "grownups_voices"},
     {SettingsKeys::kEffectsOn, "icon_effects.png", "grownups_effects"}}};

std::string picture(const char* file) {
    return std::string(kFolder) + file;
}

// Gives a null frame when the sprite cannot be created.
eng::RefPtr<eng::SpriteFrame> frameOf(const char* file) {
    auto sprite = eng::Sprite::create(picture(file));
    return sprite ? sprite->getSpriteFrame() : nullptr;
}

// The returned pointer is borrowed: the parent holds the label, so it is good only while the label
// stays attached.
eng::Label* addLabel(eng::Node* parent, const std::string& text, float size, eng::Vec2 at) {
    auto label = eng::Label::createWithTTF(text, kGameFont, size, {}, eng::TextHAlign::Center);
    label->setTextColor(kTextColor);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(at);
    parent->addChild(label, 3);
    return label.get();
}

}  // namespace

GrownUpsPopup::GrownUpsPopup(TextLookup text, Changed changed)
    : text_(std::move(text)), changed_(std::move(changed)) {
    build();
    refresh();
}

bool GrownUpsPopup::isShownOn(int kind) const {
    // A kind outside 0 to 2 reads as off instead of indexing past the array.
    return kind >= 0 && kind < 3 && shownOn_[static_cast<std::size_t>(kind)];
}

void GrownUpsPopup::build() {
    auto block = CommonPopup::createBlockLayer();
    eng::ColorLayer* blockLayer = block.get();
    addChild(block);
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto panel = eng::Sprite::create(picture("panel.png"));
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(win.width / 2, win.height / 2);
    panel->setTag(kPanelTag);
    blockLayer->addChild(panel, 1);
    panel_ = panel.get();
    const eng::Size size = panel_->getContentSize();

    // The menu has the panel's size and sits at its origin, so button positions can be given in
    // panel coordinates, like those of the labels.
    auto menu = eng::Menu::create();
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    menu->setContentSize(size);
    panel_->addChild(menu, 4);
    menu_ = menu.get();

    auto close = eng::make<ScaleMenuItem>("common/img/popup/option/button_close.png",
                                          [this](eng::Ref*) { choose(kCloseTag); });
    close->setAnchorPoint({0.5f, 0.5f});
    close->setPosition(size.width - 14, size.height - 14);
    close->setTag(kCloseTag);
    menu_->addItem(close);

    addLabel(panel_, text_("grownups_title"), 30, {size.width / 2, size.height - 44});
    // Columns stand 220 apart around the middle: kinds 0, 1 and 2 get offsets -220, 0 and 220.
    for (int kind = 0; kind < 3; ++kind)
        addKind(kind, size.width / 2 + 220.0f * static_cast<float>(kind - 1));

    addLabel(panel_, text_("grownups_limit"), 24, {size.width / 2, 190});
    // Subtracting 2 centres a row of five: offsets run -236, -118, 0, 118, 236. Another number of
    // choices needs another middle, and limits_ resized.
    for (std::size_t i = 0; i < RideLimit::kChoices.size(); ++i)
        addLimitChoice(RideLimit::kChoices[i],
                       size.width / 2 + 118.0f * (static_cast<float>(i) - 2.0f));

    // Left empty here; refresh() writes the count into it.
    today_ = addLabel(panel_, "", 22, {size.width / 2 - 130, 52});
    auto reset = eng::make<ScaleMenuItem>(picture("button_reset.png"),
                                          [this](eng::Ref*) { choose(kResetTag); });
    reset->setAnchorPoint({0.5f, 0.5f});
    reset->setPosition(size.width / 2 + 170, 52);
    reset->setTag(kResetTag);
    menu_->addItem(reset);
    const eng::Size button = reset->getContentSize();
    // A child of the button, so it is centred in the button's own coordinates, not the panel's.
    addLabel(reset.get(), text_("grownups_reset"), 20, {button.width / 2, button.height / 2});
}

void GrownUpsPopup::addKind(int kind, float x) {
    const Kind& k = kKinds[static_cast<std::size_t>(kind)];
    auto icon = eng::Sprite::create(picture(k.icon));
    icon->setAnchorPoint({0.5f, 0.5f});
    icon->setPosition(x - 58, 330);
    panel_->addChild(icon, 2);
    addLabel(panel_, text_(k.word), 24, {x + 40, 350});
    // Both pictures are placeholders until refresh() sets the frames that match the stored value.
    auto toggle = eng::ImageMenuItem::create(picture("toggle_on.png"), picture("toggle_on.png"),
                                             [this, kind](eng::Ref*) { choose(kind); });
    toggle->setAnchorPoint({0.5f, 0.5f});
    toggle->setPosition(x + 40, 300);
    toggle->setTag(kind);
    menu_->addItem(toggle);
    toggles_[static_cast<std::size_t>(kind)] = toggle.get();
}

void GrownUpsPopup::addLimitChoice(int limit, float x) {
    // A limit of 5 gets tag 15. Limits must stay below 10, or the tag would reach kResetTag and
    // choose() would reset the count instead.
    auto item =
        eng::ImageMenuItem::create(picture("choice.png"), picture("choice.png"),
                                   [this, limit](eng::Ref*) { choose(kLimitTagBase + limit); });
    item->setAnchorPoint({0.5f, 0.5f});
    item->setPosition(x, 125);
    item->setTag(kLimitTagBase + limit);
    menu_->addItem(item);
    const eng::Size size = item->getContentSize();
    addLabel(item.get(), limit == 0 ? text_("grownups_off") : std::to_string(limit), 26,
             {size.width / 2, size.height / 2});
    // Finds the limit's index in kChoices, because refresh() pairs limits_[i] with kChoices[i]. A
    // limit not found there is not recorded.
    std::size_t slot = 0;
    while (slot < RideLimit::kChoices.size() && RideLimit::kChoices[slot] != limit) ++slot;
    if (slot < limits_.size()) limits_[slot] = item.get();
}

void GrownUpsPopup::choose(int tag) {
    // Asked before the toggle below is written, so a tap on the effects toggle is judged by the
    // setting as it stood.
    if (SoundKinds::effects())
        eng::AudioEngine::shared().play2d("sound/ui_base_2.mp3", false, 1.0f);
    // The opener's answer may take the popup away; keep it until this returns.
    eng::RefPtr<GrownUpsPopup> keepAlive(this);
    auto& store = eng::SettingsStore::shared();
    // -1 means nothing to report; 0 cannot, as it is kMusic.
    int changed = -1;
    // Closing returns early: nothing is redrawn and the opener's callback is not called.
    if (tag == kCloseTag) {
        removeFromParentAndCleanup(true);
        return;
    }
    if (tag >= kMusic && tag <= kEffects) {
        const char* key = kKinds[static_cast<std::size_t>(tag)].key;
        // A missing key counts as on, so the first tap on an untouched toggle stores false.
        // refresh() must use the same default.
        store.setBoolForKey(key, !store.getBoolForKey(key, true));
        store.flush();
        changed = tag;
    } else if (tag == kResetTag) {
        RideLimit::resetToday();
        changed = kCountReset;
    } else if (tag >= kLimitTagBase && RideLimit::setLimit(tag - kLimitTagBase)) {
        // Reached only when setLimit() returns true; otherwise the panel is still redrawn but the
        // opener hears nothing.
        changed = kLimitChanged;
    }
    // Redrawn before the callback, so an opener that asks isShownOn() or shownLimit() gets the new
    // values.
    refresh();
    if (changed >= 0 && changed_) changed_(changed);
}

void GrownUpsPopup::refresh() {
    auto& store = eng::SettingsStore::shared();
    auto on = frameOf("toggle_on.png");
    auto off = frameOf("toggle_off.png");
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        shownOn_[i] = store.getBoolForKey(kKinds[i].key, true);
        if (toggles_[i]) {
            toggles_[i]->setNormalSpriteFrame(shownOn_[i] ? on : off);
            // The pressed picture equals the normal one, so holding a toggle does not show the
            // wrong state.
            toggles_[i]->setSelectedSpriteFrame(shownOn_[i] ? on : off);
        }
    }
    shownLimit_ = RideLimit::limit();
    auto chosen = frameOf("choice_on.png");
    auto plain = frameOf("choice.png");
    for (std::size_t i = 0; i < limits_.size(); ++i) {
        if (!limits_[i]) continue;
        const bool picked = RideLimit::kChoices[i] == shownLimit_;
        limits_[i]->setNormalSpriteFrame(picked ? chosen : plain);
        limits_[i]->setSelectedSpriteFrame(picked ? chosen : plain);
    }
    if (today_) {
        // The count replaces the first "%d" wherever the translation puts it: "Today: %d" with 2
        // rides becomes "Today: 2". A text without the mark is shown unchanged.
        std::string line = text_("grownups_today");
        const auto at = line.find("%d");
        if (at != std::string::npos) line.replace(at, 2, std::to_string(RideLimit::ridesToday()));
        today_->setString(line);
    }
}
