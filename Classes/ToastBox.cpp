/*
 * Lays out a message panel with one or two buttons and carries the answer back to the owner. Every
 * constructor goes through setContents, which builds the node tree and records the box in Util; a
 * press runs menuButtonCallback, which clears that record, reports the index and removes the box.
 * The button's tag is that index, and setAnswerPictures finds the buttons by it too. The
 * destructor clears the record and the voice for a box that goes without a press.
 */
#include "ToastBox.h"

#include <algorithm>

#include "GameFonts.h"
#include "MyMenuItem.h"
#include "SoundKinds.h"
#include "TouchShield.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr eng::Color4B kToastTextColor{72, 42, 20, 255};
// A message wider than this on one line is wrapped.
constexpr float kWrapWidth = 600;
constexpr float kButtonTextSize = 23;
// The button picture is white; each button is tinted so a child tells the answers apart
// without reading: a lone button and the second ("yes") are green, the first of two ("no")
// rose.
constexpr eng::Color3B kAgreeTint{120, 206, 100};
constexpr eng::Color3B kDeclineTint{250, 140, 130};

eng::RefPtr<eng::Label> makeLabel(const std::string& text, float size) {
    auto label = eng::Label::createWithTTF(text, kGameFont, size, {}, eng::TextHAlign::Center);
    label->setTextColor(kToastTextColor);
    return label;
}

}  // namespace

ToastBox::ToastBox(const std::string& message, const std::string& firstButton,
                   const std::string& secondButton, bool animated)
    : animated_(animated) {
    setContents(message, firstButton, secondButton);
}

ToastBox::ToastBox(ButtonCallback onButton, const std::string& message,
                   const std::string& firstButton, const std::string& secondButton, bool animated)
    : buttonCallback_(std::move(onButton)), animated_(animated) {
    setContents(message, firstButton, secondButton);
}

// The two callable forms are told apart by signature: a lambda taking a box and an index picks the
// one above, one taking a bool picks this. A box made here has no button callable, so its presses
// go to the delegate.
ToastBox::ToastBox(ShownCallback onShown, const std::string& message,
                   const std::string& firstButton, const std::string& secondButton, bool animated)
    : shownCallback_(std::move(onShown)), animated_(animated) {
    setContents(message, firstButton, secondButton);
}

// Reads s_player directly, since getInstance would make a new Util if the old one is already gone.
// The comparison with this leaves the record alone when a newer box has taken it over.
ToastBox::~ToastBox() {
    // Closed from outside (or its scene replaced): the record must not dangle.
    if (Util::s_player && Util::s_player->openToastBox == this)
        Util::s_player->openToastBox = nullptr;
    if (voice_ > 0) eng::AudioEngine::shared().stop(voice_);
}

void ToastBox::speak(const std::string& file) {
    if (!SoundKinds::voices()) return;
    // One voice at a time: the old id is about to be overwritten, and the destructor can stop just
    // the one it finds in voice_.
    if (voice_ > 0) eng::AudioEngine::shared().stop(voice_);
    voice_ = eng::AudioEngine::shared().play2d(file, false, 1.0f);
}

void ToastBox::setContents(const std::string& message, const std::string& firstButton,
                           const std::string& secondButton) {
    Util::getInstance()->openToastBox = this;

    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto dim = eng::ColorLayer::create({0, 0, 0, 100}, win.width, win.height);
    addChild(dim);
    const eng::Size dimSize = dim->getContentSize();
    const eng::Vec2 dimCentre(dimSize.width / 2, dimSize.height / 2);

    // The shield sits on the dim layer behind the panel, so the buttons still get their touches
    // first.
    TouchShield::cover(dim.get());

    auto text = makeLabel(message, 25);
    // Measured on one line first, so a short message keeps its own width; a long one gets the
    // fixed width and a height that grows with its lines. The size read next must come after this,
    // as the panel is built around it.
    if (text->getContentSize().width > kWrapWidth) text->setDimensions(kWrapWidth, 0);
    const eng::Size textSize = text->getContentSize();

    const bool twoButtons = !secondButton.empty();
    const float baseWidth = twoButtons ? 512 : 450;
    auto panel = eng::NineSliceSprite::create("image/toast/background.png");
    // The 131 is a margin of 30 above the text and 101 below it for the buttons. A 600 by 90
    // message gives a 660 by 221 panel; one 200 wide with a single button stays at the base width
    // of 450.
    panel->setPreferredSize({std::max(baseWidth, textSize.width + 60), textSize.height + 131});
    panel->setPosition(dimCentre);
    panel->setScale(animated_ ? 0.7f : 1.0f);
    addChild(panel);
    panel_ = panel;
    const eng::Size panelSize = panel->getContentSize();

    text->setPosition(
        panelSize.width / 2,
        static_cast<float>(static_cast<int>(panelSize.height - textSize.height / 2 - 30)));
    panel->addChild(text, 2);

    if (animated_) {
        // Run by the panel, from scale 0.7 up to full size. This is the one place that calls
        // shownCallback_.
        panel->runAction(
            eng::Sequence::create({eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, 1.0f)),
                                   eng::CallFunc::create([this] {
                                       if (shownCallback_) shownCallback_(true);
                                   })}));
    }

    auto menu = eng::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu, 3);
    buttons_ = menu;

    // Makes one button whose tag is its answer index. Both states use the same picture, so the
    // pressed look comes from the slightly larger scale.
    auto makeButton = [&](const std::string& caption, int index) {
        auto frame = eng::Sprite::create("image/toast/button.png")->getSpriteFrame();
        auto button = eng::ImageMenuItem::create();
        button->setNormalSpriteFrame(frame);
        button->setSelectedSpriteFrame(frame);
        button->setCallback([this](eng::Ref* sender) { menuButtonCallback(sender); });
        button->setTag(index);
        const eng::Size size = button->getContentSize();
        eng::Node* selected = button->getSelectedImage();
        const eng::Color3B tint = twoButtons && index == 0 ? kDeclineTint : kAgreeTint;
        for (eng::Node* picture : {button->getNormalImage(), selected})
            if (picture) picture->setColor(tint);
        if (selected) {
            selected->setScale(1.05f);
            // Scaled from its corner; this shift keeps the first button's look centred.
            if (index == 0) selected->setPosition(-0.025f * size.width, -0.025f * size.height);
        }

        auto label = makeLabel(caption, kButtonTextSize);
        const float labelWidth = label->getContentSize().width;
        // Shrinks a caption that would come closer than 10 to either side, and never enlarges one.
        // With a button 180 wide and a caption of 200, fit is 160 / 200 = 0.8 and 23 becomes 18.4,
        // cut to 18. An empty caption has no width to divide by and keeps the full size.
        const float fit = labelWidth > 0 ? std::min((size.width - 20) / labelWidth, 1.0f) : 1.0f;
        const auto fontSize = static_cast<float>(static_cast<int>(kButtonTextSize * fit));
        label->setFontSize(fontSize);
        for (eng::Node* picture : {button->getNormalImage(), selected}) {
            if (!picture) continue;
            // A node has one parent, so the pressed picture needs a label of its own.
            auto caption2 = picture == selected ? makeLabel(caption, fontSize) : label;
            const eng::Size ps = picture->getContentSize();
            caption2->setPosition(ps.width / 2, ps.height / 2);
            picture->addChild(caption2);
        }
        menu->addItem(button);
        return button;
    };

    auto first = makeButton(firstButton, 0);
    if (twoButtons) {
        auto second = makeButton(secondButton, 1);
        // Each button's inner edge lies 50 from the middle, which leaves a gap of 100 between
        // them.
        first->setPosition(panelSize.width / 2 - (first->getContentSize().width / 2 + 50), 50);
        second->setPosition(panelSize.width / 2 + (second->getContentSize().width / 2 + 50), 50);
    } else {
        first->setPosition(panelSize.width / 2, 50);
    }
}

void ToastBox::setAnswerPictures(const std::string& first, const std::string& second,
                                 int inviting) {
    if (!buttons_) return;
    for (int index : {0, 1}) {
        auto* button = dynamic_cast<eng::ImageMenuItem*>(buttons_->getChildByTag(index));
        // A one-button box has no child with tag 1, so the second answer is skipped.
        if (!button) continue;
        const std::string& file = index == 0 ? first : second;
        for (eng::Node* picture : {button->getNormalImage(), button->getSelectedImage()}) {
            if (!picture) continue;
            // Coloured before the file is looked at, so a button without a picture still shows
            // which answer it is. An inviting value other than 0 or 1 makes both rose.
            picture->setColor(index == inviting ? kAgreeTint : kDeclineTint);
            if (file.empty()) continue;
            auto badge = eng::Sprite::create(file);
            if (!badge) continue;
            const eng::Size size = picture->getContentSize();
            // Over the button's rounded end, its centre on the edge: clear of the words.
            badge->setPosition(index == 0 ? 0.0f : size.width, size.height / 2 + 3);
            badge->setName(file);
            picture->addChild(badge, 1);
        }
    }
}

void ToastBox::menuButtonCallback(eng::Ref* item) {
    // The owner's answer may take the box out of the scene (and so release it).
    eng::RefPtr<ToastBox> keepAlive(this);
    Util* util = Util::getInstance();
    if (SoundKinds::effects())
        eng::AudioEngine::shared().play2d("sound/ui_base_2.mp3", false, 1.0f);
    // Cleared before the owner hears the answer: if it opens another box from there, that box's
    // record stays in place.
    if (util->openToastBox == this) util->openToastBox = nullptr;
    const int index = static_cast<eng::Node*>(item)->getTag();
    // The callable wins over the delegate; with neither, the press just closes the box.
    if (buttonCallback_)
        buttonCallback_(this, index);
    else if (delegate)
        delegate->clickedButtonAtIndex(this, index);
    removeFromParentAndCleanup(true);
}
