// The one-time consent to the terms of service and the privacy policy: a panel with one
// row per document (tick by touching the row; "View" opens the document on the policy web
// site through the host's web view) and an accept button that works only while both rows
// are ticked. Accepting stores "isCheckPrivacy", fades to black and opens the main menu.
// No other way out; the back key is not handled. Texts and pictures follow "is_korean".
// Depends on engine/scene, engine/action, engine/audio, engine/store, Util, MainScene.
// Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace eng {
class Menu;
class MenuItemSprite;
}  // namespace eng

class PrivacyPopupScene : public eng::Layer {
  public:
    // Children found again by tag.
    static constexpr int kPanelTag = 1;     // on the layer
    static constexpr int kTermsRowTag = 2;  // touch areas, in the menu
    static constexpr int kPrivacyRowTag = 3;
    static constexpr int kTermsTickTag = 4;  // tick marks, on the panel
    static constexpr int kPrivacyTickTag = 5;
    static constexpr int kTermsViewTag = 6;  // "View" links, in the menu
    static constexpr int kPrivacyViewTag = 7;
    static constexpr int kAcceptTag = 8;          // in the menu
    static constexpr int kTermsHighlightTag = 9;  // row highlights, on the panel
    static constexpr int kPrivacyHighlightTag = 10;

    // A scene holding a new consent layer, built by setUi and setMenu.
    static eng::RefPtr<eng::Scene> createScene();

    void setUi();
    void setMenu();

    void menuButtonCallbacks(eng::Ref* sender);
    // tag: the row's highlight, kTermsHighlightTag or kPrivacyHighlightTag.
    void clickTermBox(int tag);
    // tag: kTermsViewTag or kPrivacyViewTag.
    void clickViewBox(int tag);
    void clickAcceptButton();
    // Both rows ticked.
    bool isCheckEnable();

    eng::Menu* getMenu() const { return menu; }

  private:
    eng::Node* panel() const { return getChildByTag(kPanelTag); }
    eng::MenuItemSprite* acceptButton() const;

    eng::Menu* menu = nullptr;  // a child of the panel
};
