/*
 * Shows one promotion entry from Util's list and turns its two buttons into a store visit or a
 * close. The constructor's three steps depend on their order: setPopupInfo copies the entry's
 * strings, makeBlockMenu creates the layer the picture hangs on, and setUi needs both. buildFrame
 * is static and touches no popup state, so another popup can reuse it with its own callback. Taps
 * come back to menuButtonCallback, which tells the buttons apart by tag, and onExit drops the
 * picture's texture.
 */
#include "AdAppPopup.h"

#include "CommonPopup.h"
#include "CommonRPC.h"
#include "GameFonts.h"
#include "Language.h"
#include "ScaleMenuItem.h"
#include "SoundKinds.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/media/Files.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kAdPopupFolder = "common/img/popup/adpopup/";
// The size of the server's promotion pictures: a missing one leaves this much room, so
// the buttons keep their places and the popup can still be closed.
const eng::Size kMissingPictureSize{720, 460};

}  // namespace

AdAppPopup::AdAppPopup() {
    setPopupInfo();
    makeBlockMenu();
    setUi();
}

// Copies the entry's strings, so the popup no longer depends on the list afterwards. With three
// entries and a stored index of 2 it shows the third and stores 3; the next popup finds 3 >= 3 and
// starts again at 0.
void AdAppPopup::setPopupInfo() {
    Util* util = Util::getInstance();
    int index = util->getPopupIndex();
    if (index < 1) index = 0;
    // A list that became shorter since the index was stored starts again at its first
    // entry.
    if (index >= static_cast<int>(util->popupList.size())) index = 0;
    // Checked before indexing: with an empty list the strings stay empty and the stored index is
    // left as it was.
    if (util->popupList.empty()) return;
    const PopupInfo& entry = util->popupList[static_cast<std::size_t>(index)];
    img_ = entry.img;
    storeId_ = entry.package;
    reportId_ = entry.package;
    imgText_ = entry.img_text;
    util->setPopupIndex(index + 1);
}

void AdAppPopup::makeBlockMenu() {
    auto layer = CommonPopup::createBlockLayer();
    blockLayer_ = layer.get();
    addChild(layer);
}

// The returned pointers own nothing: they stay valid only as long as blockLayer keeps the picture.
// Both buttons get the same onButton, so the callback has to look at the sender's tag.
AdAppPopup::Frame AdAppPopup::buildFrame(eng::Node* blockLayer, const std::string& picturePath,
                                         const std::string& buttonText, float maxTextWidth,
                                         const std::function<void(eng::Ref*)>& onButton) {
    Frame frame;
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto picture = eng::Sprite::create(picturePath);
    if (!picture->hasTexture()) {
        // Set before the size is read below, because the menu and both buttons are placed from the
        // picture's content size.
        picture->setContentSize(kMissingPictureSize);
        // A plain card in its place, dark enough for the white caption.
        auto card = eng::ColorLayer::create({70, 130, 190, 255}, kMissingPictureSize.width,
                                            kMissingPictureSize.height);
        card->setName("missing");
        picture->addChild(card, -1);
    }
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setTag(kPictureTag);
    picture->setPosition(win.width / 2, win.height / 2);
    picture->setScale(0.3f);
    blockLayer->addChild(picture, 1);
    frame.picture = picture.get();
    const eng::Size size = picture->getContentSize();

    // The menu is a child of the picture, so its buttons use the picture's coordinates and grow
    // along with it.
    auto menu = eng::Menu::create();
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    menu->setContentSize(size);
    picture->addChild(menu, 2);
    frame.menu = menu.get();

    auto close =
        eng::make<ScaleMenuItem>(std::string(kAdPopupFolder) + "button_close.png", onButton);
    close->setAnchorPoint({0.5f, 0.5f});
    // The close button's centre lies 20 inside the top right corner, at (700, 440) on a 720 x 460
    // picture; the main button's centre lies 5 below the bottom edge.
    close->setPosition(size.width - 20, size.height - 20);
    close->setTag(kCloseTag);
    menu->addItem(close);

    auto button = eng::make<ScaleMenuItem>(std::string(kAdPopupFolder) + "button.png", onButton);
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(size.width / 2, -5);
    button->setTag(kMainButtonTag);
    menu->addItem(button);
    auto label = eng::Label::createWithTTF(buttonText, kGameFont, 23, {}, eng::TextHAlign::Center);
    label->setTextColor({72, 42, 20, 255});
    label->setAnchorPoint({0.5f, 0.5f});
    label->setName("label");
    const eng::Size buttonSize = button->getContentSize();
    label->setPosition(buttonSize.width / 2, buttonSize.height / 2);
    if (maxTextWidth > 0) fitWidth(label.get(), maxTextWidth);
    button->addChild(label);

    // Grows from the 0.3 set above to full size; the back easing overshoots 1.0 a little before
    // settling.
    picture->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, 1.0f)));
    return frame;
}

void AdAppPopup::fitWidth(eng::Node* label, float maxWidth) {
    // The content size is the width before scaling, so a label 830 wide with a limit of 664 gets
    // scale 0.8. A label that already fits keeps the scale it has.
    const float width = label->getContentSize().width;
    if (width > maxWidth) label->setScale(maxWidth / width);
}

void AdAppPopup::releasePicture(const std::string& path) {
    if (!path.empty()) eng::TextureCache::shared().removeTextureForKey(path);
}

void AdAppPopup::onExit() {
    eng::Layer::onExit();
    releasePicture(picturePath_);
}

void AdAppPopup::setUi() {
    Util* util = Util::getInstance();
    const std::string store =
        Language::current(Language::Default::Korean).pick("앱스토어 가기", "Go to Store");
    picturePath_ = eng::Files::shared().getWritablePath() + img_;
    // A maximum width of 0 leaves the store text at its natural size. The lambda may hold a bare
    // this because the buttons live below the popup's own layer.
    const Frame frame = buildFrame(blockLayer_, picturePath_, store, 0,
                                   [this](eng::Ref* sender) { menuButtonCallback(sender); });
    menu_ = frame.menu;
    const eng::Size size = frame.picture->getContentSize();
    auto caption = eng::Label::createWithTTF(imgText_, kGameFont, 32, {}, eng::TextHAlign::Center);
    caption->setTextColor({255, 255, 255, 255});
    caption->setAnchorPoint({0.5f, 0.5f});
    caption->setName("caption");
    // The height is fixed and counted from the picture's bottom edge, so it suits pictures about
    // 460 high; the limit of 664 leaves 28 on either side of a 720 wide one.
    caption->setPosition(size.width / 2, 396);
    fitWidth(caption.get(), 664);
    frame.picture->addChild(caption);

    // Reported while the popup is being built, before the opener has added it to a scene.
    CommonRPC::getInstance()->setUserAction("show", util->getPackageID(), "android",
                                            util->getLanguage(), 0, 0, 0, 1, reportId_);
}

void AdAppPopup::menuButtonCallback(eng::Ref* sender) {
    if (SoundKinds::effects())
        eng::AudioEngine::shared().play2d("sound/ui_base_2.mp3", false, 1.0f);
    if (!sender) return;
    // The parent may hold the last reference, and both branches remove the popup from it. Without
    // this one the popup, and the storeId_ passed on by reference, could be destroyed while the
    // call is still running.
    eng::RefPtr<AdAppPopup> keepAlive(this);
    switch (static_cast<eng::Node*>(sender)->getTag()) {
        case kMainButtonTag:
            moveAppStore(storeId_);
            break;
        case kCloseTag:
            removeFromParentAndCleanup(true);
            break;
        default:
            break;
    }
}

void AdAppPopup::moveAppStore(const std::string& storeId) {
    Util* util = Util::getInstance();
    // The tap is reported before the store is asked to open, so it counts even when no page opens.
    CommonRPC::getInstance()->setUserAction("click", util->getPackageID(), "android",
                                            util->getLanguage(), 0, 0, 0, 1, reportId_);
    // The store page covers the game: the scene manager stays paused until the app is back
    // in the foreground (the application resumes it). Only a page that really opened is
    // followed by that return, so nothing else may pause.
    util->move_app(storeId, [](bool opened) {
        if (opened) eng::SceneManager::shared().pause();
    });
    // The callback above captures nothing, so the popup can go at once, whether or not the answer
    // has arrived.
    removeFromParentAndCleanup(true);
}
