/*
 * Builds a modal notice whose layout is shared and whose wording, icon and heights differ by
 * variant. The constructor picks a set-up method, which fills a Look and hands it to build(); that
 * puts a dimmed shield layer under the popup, a framed panel on it, and the icon, labels and
 * button on the panel. A tap on the button comes back through callbackMenuButtons(), which runs
 * the opener's callback and then takes the popup out of the scene. The node tree owns what is
 * built, so the members are plain pointers.
 */
#include "CommonPopup.h"

#include <string>

#include "GameFonts.h"
#include "Language.h"
#include "MyMenuItem.h"
#include "OfflinePlay.h"
#include "ScaleMenuItem.h"
#include "SettingsKeys.h"
#include "SoundKinds.h"
#include "TouchShield.h"
#include "Util.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr eng::Color4B kPopupTextColor{73, 42, 21, 255};

}  // namespace

// What differs between the variants. The set-up methods fill it by position in braces, so a field
// added or moved here must be added or moved in each of those lists too.
struct CommonPopup::Look {
    const char* directory;
    const char* icon;
    float iconHeight;
    const char* korean;
    const char* english;
    // Vertical centre of the message in the panel's own coordinates, as iconHeight is for the
    // icon.
    float messageHeight;
    bool dateLine;
    const char* buttonKorean;
    const char* buttonEnglish;
};

// compact_ has to be set before the switch runs, because build() chooses its font sizes by it. The
// test is for a window width of exactly 1024; any other width gets the larger text.
CommonPopup::CommonPopup(int variant, Callback callback)
    : callback_(std::move(callback)),
      compact_(eng::SceneManager::shared().getWinSize().width == 1024.0f),
      variant_(variant) {
    switch (variant) {
        case NETWORK_ERROR:
            setNetworkErrorUI();
            break;
        case MAINTENANCE:
            setMaintanenceUI();
            break;
        case RPC_EXCEPTION:
            setRPCExceptionUI();
            break;
        default:
            break;  // an empty, transparent layer
    }
}

eng::RefPtr<eng::ColorLayer> CommonPopup::createBlockLayer() {
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto layer = eng::ColorLayer::create({0, 0, 0, 100}, win.width, win.height);
    layer->setTag(0);
    TouchShield::cover(layer.get());
    return layer;
}

// The local reference keeps the new layer alive until addChild() has taken it; blockLayer_ then
// only points at it. A second call would add another layer and move blockLayer_ to that one.
void CommonPopup::makeBlockMenu() {
    auto layer = createBlockLayer();
    blockLayer_ = layer.get();
    addChild(layer);
}

void CommonPopup::setNetworkErrorUI() {
    // The message tells what the button does: play on without the internet, or quit.
    if (OfflinePlay::on()) {
        build({"common/img/popup/network/", "icon_wifi.png", 285,
               "인터넷에 연결되지 않았어요.\n인터넷 없이도 놀 수 있어요.",
               "There is no internet connection.\nYou can play without it.", 173, false, "확인",
               "OK"});
    } else {
        build({"common/img/popup/network/", "icon_wifi.png", 285,
               "네트워크 연결이 불안정해요.\n앱을 재실행해 주세요.",
               "The network connection is unstable.\nPlease restart the app.", 173, false, "확인",
               "OK"});
    }
}

void CommonPopup::setMaintanenceUI() {
    // The one variant with a date line: its message is centred at 187 and the date at 150, so the
    // two centres lie 37 units apart.
    build({"common/img/popup/maintenance/", "icon_maintenance.png", 291, "서비스 점검 중이에요.",
           "The app is current under\nmaintenance.", 187, true, "확인", "OK"});
}

void CommonPopup::setRPCExceptionUI() {
    build({"common/img/popup/maintenance/", "icon_maintenance.png", 291,
           "에러가 발생했어요.\n앱을 재실행해 주세요.",
           "Something went wrong.\nPlease restart the app.", 116, false, "확인", "OK"});
}

// Works from the outside in, since each parent must exist before its children. The shield layer
// comes first because the panel is added to blockLayer_, which is null until makeBlockMenu() has
// run.
void CommonPopup::build(const Look& look) {
    makeBlockMenu();
    const Language language = Language::current(Language::Default::English);
    const std::string dir = look.directory;
    const eng::Size win = eng::SceneManager::shared().getWinSize();

    auto panel = eng::Sprite::create(dir + "popup_back_3.png");
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setTag(kPanelTag);
    panel->setPosition(win.width / 2, win.height / 2);
    blockLayer_->addChild(panel, 1);
    // The size of the frame picture sets the layout: half its width centres the icon, the labels
    // and the button.
    const eng::Size panelSize = panel->getContentSize();

    auto icon = eng::Sprite::create(dir + look.icon);
    icon->setAnchorPoint({0.5f, 0.5f});
    icon->setPosition(panelSize.width / 2, look.iconHeight);
    panel->addChild(icon);

    auto makeLabel = [](const std::string& text, float size, eng::Color4B colour) {
        auto label = eng::Label::createWithTTF(text, kGameFont, size, {}, eng::TextHAlign::Center);
        label->setTextColor(colour);
        label->setAnchorPoint({0.5f, 0.5f});
        return label;
    };

    auto message = makeLabel(language.pick(look.korean, look.english), compact_ ? 26.0f : 36.0f,
                             kPopupTextColor);
    message->setName("message");
    message->setPosition(panelSize.width / 2, look.messageHeight);
    panel->addChild(message);

    if (look.dateLine) {
        auto date =
            makeLabel("(점검 일시 : 2021/02/03))", compact_ ? 22.0f : 32.0f, kPopupTextColor);
        date->setName("date");
        date->setPosition(panelSize.width / 2, 150);
        panel->addChild(date);
    }

    // The menu has the panel's size and its origin at (0, 0), so button positions can be given in
    // panel coordinates. Its z-order of 4 places it over the icon and labels.
    auto menu = eng::Menu::create();
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    menu->setContentSize(panelSize);
    panel->addChild(menu, 4);
    menu_ = menu.get();

    // The handler captures a plain this. The popup owns the button through the node tree, so a
    // counted reference here would make a cycle that keeps both alive.
    auto button = eng::make<ScaleMenuItem>(
        dir + "button.png", [this](eng::Ref* sender) { callbackMenuButtons(sender); });
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(panelSize.width / 2, 73);
    button->setTag(kButtonTag);
    menu->addItem(button);
    const eng::Size buttonSize = button->getContentSize();
    auto caption = makeLabel(language.pick(look.buttonKorean, look.buttonEnglish),
                             compact_ ? 23.0f : 32.0f, {255, 255, 255, 255});
    caption->setName("caption");
    caption->setPosition(buttonSize.width / 2, buttonSize.height / 2);
    button->addChild(caption);
}

// The sound, if effects are on, comes before the sender is checked, so a call with a null or
// differently tagged sender still clicks but closes nothing.
void CommonPopup::callbackMenuButtons(eng::Ref* sender) {
    if (SoundKinds::effects())
        eng::AudioEngine::shared().play2d("sound/ui_base_2.mp3", false, 1.0f);
    if (!sender || static_cast<eng::Node*>(sender)->getTag() != kButtonTag) return;
    // The callback may end the app or take the popup away; keep it until this returns.
    eng::RefPtr<CommonPopup> keepAlive(this);
    // An empty callback is allowed and the popup just closes. The callback runs before the
    // removal, so the popup is still in place when it starts.
    if (callback_) callback_(0);
    removeFromParentAndCleanup(true);
}
