// The grown-ups' settings, opened from the options popup once the grown-ups' gate has been
// answered: music, voices and effects each on or off, the rides a day (off, 1, 2, 3 or 5) and
// today's count with a button that starts it again. Every change is written to the settings
// store at once and reported to the opener. Its words come from the opener's text table, so
// they follow the language; the child's screens carry none. A dimmed, touch-blocking layer
// like every popup of the menu. Depends on engine/scene, engine/store, CommonPopup,
// ScaleMenuItem, RideLimit, SoundKinds. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class ImageMenuItem;
class Label;
class Menu;
}  // namespace eng

class GrownUpsPopup : public eng::Layer {
  public:
    using TextLookup = std::function<std::string(const std::string& key)>;
    // Which setting changed: one of the kinds below, or kLimitChanged, kCountReset.
    using Changed = std::function<void(int what)>;

    static constexpr int kPanelTag = 1;
    static constexpr int kCloseTag = 100;
    // Toggles, tagged by kind.
    static constexpr int kMusic = 0;
    static constexpr int kVoices = 1;
    static constexpr int kEffects = 2;
    // The rides-a-day choices are tagged kLimitTagBase + the limit (0 off).
    static constexpr int kLimitTagBase = 10;
    static constexpr int kResetTag = 20;
    static constexpr int kLimitChanged = 3;
    static constexpr int kCountReset = 4;

    // Built complete; the opener places it at (0, 0), adds it to its scene and keeps no
    // reference.
    GrownUpsPopup(TextLookup text, Changed changed);
    ~GrownUpsPopup() override = default;

    eng::Node* getPanel() const { return panel_; }
    eng::Menu* getMenu() const { return menu_; }
    // For the kind's toggle and the limit's choice as they show now.
    bool isShownOn(int kind) const;
    int shownLimit() const { return shownLimit_; }

  private:
    void build();
    void addKind(int kind, float x);
    void addLimitChoice(int limit, float x);
    void choose(int tag);
    void refresh();

    TextLookup text_;
    Changed changed_;
    eng::Node* panel_ = nullptr;  // nodes: owned by the scene graph
    eng::Menu* menu_ = nullptr;
    std::array<eng::ImageMenuItem*, 3> toggles_{};
    std::array<bool, 3> shownOn_{};
    std::array<eng::ImageMenuItem*, 5> limits_{};
    int shownLimit_ = 0;
    eng::Label* today_ = nullptr;
};
