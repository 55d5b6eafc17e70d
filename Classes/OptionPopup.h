// The settings panel of the main menu: a dimmed, touch-blocking window with a panel
// picture, a close button and a row of entries (an icon above a labelled button). An entry
// reports its index to the opener; the language entry then closes the panel, the privacy
// entry leaves it open; the grown-ups' entry between them closes it. Depends on engine/scene,
// engine/audio, engine/store, ScaleMenuItem, CommonPopup (the blocking layer), Util. Main thread
// only.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class ColorLayer;
class Menu;
}  // namespace eng

class OptionPopup : public eng::Layer {
  public:
    enum E_CATEGORY { FOUR = 0, FIVE = 1, SIX = 2 };
    using Callback = std::function<void(int)>;

    static constexpr int kCloseTag = 100;
    static constexpr int kPanelTag = 1;
    static constexpr int kLanguageEntry = 0;
    static constexpr int kPrivacyEntry = 2;
    // Between the two: the grown-ups' settings (the opener asks the gate first); closes.
    static constexpr int kGrownUpsEntry = 3;

    // Built complete and shown at once; the opener sets tag 100, places it at (0, 0) with
    // anchor (0, 0), adds it to its scene and keeps no reference. `callback` must be set.
    OptionPopup(E_CATEGORY variant, Callback callback);
    ~OptionPopup() override = default;

    void callbackMenuButtons(eng::Ref* sender);

    eng::Node* getPanel() const;
    eng::Menu* getMenu() const { return menu_; }

  private:
    void makeBlockMenu();
    void createCloseButton();
    void addEntry(int index, float x);

    Callback callback_;
    std::string panelPicture_;
    E_CATEGORY variant_;
    eng::ColorLayer* blockLayer_ = nullptr;  // owned by the scene graph
    eng::Menu* menu_ = nullptr;
};
