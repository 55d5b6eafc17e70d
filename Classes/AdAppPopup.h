// The cross-promotion popup: the next entry of Util's popupList (advancing the stored
// rotation when built) with its caption, a close and a "Go to Store" button, growing in
// over a blocking layer; its showing and store taps are reported. Also builds the frame the
// event popup shares. Depends on engine/scene, engine/action, engine/audio, ScaleMenuItem,
// CommonPopup, CommonRPC, Util. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class ColorLayer;
class Label;
class Menu;
class Sprite;
}  // namespace eng

class AdAppPopup : public eng::Layer {
  public:
    static constexpr int kPictureTag = 1;
    static constexpr int kCloseTag = 100;
    static constexpr int kMainButtonTag = 10;

    // Built complete; the opener places it at (0, 0) with anchor (0, 0), adds it to its
    // scene and keeps no reference. Util's popupList must not be empty.
    AdAppPopup();
    ~AdAppPopup() override = default;

    void setPopupInfo();
    void makeBlockMenu();
    void setUi();
    void menuButtonCallback(eng::Ref* sender);
    void moveAppStore(const std::string& storeId);

    const std::string& getPicture() const { return img_; }
    const std::string& getCaption() const { return imgText_; }
    // Lets go of the picture: once the popup closes nothing shows it again this run.
    void onExit() override;

    // What both promotion popups show on their blocking layer: the picture (or, when it
    // is missing, an empty area of a promotion picture's size) with a close button and a
    // main button carrying `buttonText` (scaled down to `maxTextWidth`; 0: not limited).
    struct Frame {
        eng::Sprite* picture = nullptr;
        eng::Menu* menu = nullptr;
    };
    static Frame buildFrame(eng::Node* blockLayer, const std::string& picturePath,
                            const std::string& buttonText, float maxTextWidth,
                            const std::function<void(eng::Ref*)>& onButton);
    // A caption wider than `maxWidth` is scaled to exactly `maxWidth`.
    static void fitWidth(eng::Node* label, float maxWidth);
    // Drops a popup's picture from the texture cache (a popup's picture is its own: kept,
    // the pictures of many events would pile up).
    static void releasePicture(const std::string& path);

  private:
    eng::ColorLayer* blockLayer_ = nullptr;  // owned by the scene graph
    eng::Menu* menu_ = nullptr;
    std::string img_;
    std::string storeId_;
    std::string reportId_;
    std::string imgText_;
    std::string picturePath_;
};
