// The one-button service notice over everything: network error, maintenance or RPC
// exception. A dimmed, touch-blocking full-window layer with a framed panel holding an
// icon, a message in the player's language and one button that reports 0 and closes.
// Also offers the touch-blocking layer every modal popup of the menu builds the same way.
// Depends on engine/scene, engine/audio, engine/store, ScaleMenuItem, Util. Main thread only.
#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace eng {
class ColorLayer;
class Menu;
}  // namespace eng

class CommonPopup : public eng::Layer {
  public:
    enum E_POPUP { NETWORK_ERROR = 0, MAINTENANCE = 1, RPC_EXCEPTION = 2 };
    using Callback = std::function<void(int)>;

    static constexpr int kButtonTag = 100;
    static constexpr int kPanelTag = 1;

    // Built complete; the opener places it at (0, 0) with anchor (0, 0), adds it above
    // everything and keeps no reference. A variant outside E_POPUP builds nothing.
    CommonPopup(int variant, Callback callback);
    ~CommonPopup() override = default;

    // A full-window colour layer RGBA (0, 0, 0, 100), tag 0, with a touch shield: every
    // finger anywhere ends there unless what the layer holds takes it first.
    static eng::RefPtr<eng::ColorLayer> createBlockLayer();
    void makeBlockMenu();
    void setNetworkErrorUI();
    void setMaintanenceUI();
    void setRPCExceptionUI();
    void callbackMenuButtons(eng::Ref* sender);

    bool isCompact() const { return compact_; }
    int getVariant() const { return variant_; }

  private:
    struct Look;
    void build(const Look& look);

    Callback callback_;
    eng::ColorLayer* blockLayer_ = nullptr;  // owned by the scene graph
    eng::Menu* menu_ = nullptr;
    bool compact_ = false;
    int variant_ = NETWORK_ERROR;
};
