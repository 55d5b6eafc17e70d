// The modal message box: a dimmed full-window layer with a touch shield and a centred
// rounded panel holding one message and one or two buttons. A press plays the click
// sound, reports the button (to the callable when the box has one, else to the delegate)
// and removes the box. While open it is Util's openToastBox.
// Depends on engine/scene, engine/audio, Util. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "ToastBoxDelegate.h"
#include "engine/scene/Layer.h"

namespace eng {
class Menu;
class NineSliceSprite;
}  // namespace eng

class ToastBox : public eng::Layer {
  public:
    using ButtonCallback = std::function<void(ToastBox* box, int index)>;
    using ShownCallback = std::function<void(bool shown)>;

    // Made with eng::make<ToastBox>(...); the owner sets `delegate` (and a tag), adds the
    // box to its scene at a high z-order and drops its own reference. An empty second
    // button text gives a one-button box.
    ToastBox(const std::string& message, const std::string& firstButton,
             const std::string& secondButton, bool animated);
    ToastBox(ButtonCallback onButton, const std::string& message, const std::string& firstButton,
             const std::string& secondButton, bool animated);
    // onShown gets true when the pop-in finishes (never for a box that is not animated).
    ToastBox(ShownCallback onShown, const std::string& message, const std::string& firstButton,
             const std::string& secondButton, bool animated);
    ~ToastBox() override;

    // Not owned; used only when the box has no button callable.
    ToastBoxDelegate* delegate = nullptr;

    // The handler of both buttons; `item` is the pressed button item.
    void menuButtonCallback(eng::Ref* item);

    // A picture a child reads at the outer end of each button (first on the left end, second
    // on the right), and which answer is the inviting one: it wears the green, the other the
    // rose. Pictures are file names (each badge is named after its file); an empty one leaves
    // its button without.
    void setAnswerPictures(const std::string& first, const std::string& second, int inviting);

    // Reads the question aloud once (when voices may sound); the voice stops when the box
    // goes, however it goes.
    void speak(const std::string& file);

    eng::NineSliceSprite* getPanel() const { return panel_; }
    eng::Menu* getButtonMenu() const { return buttons_; }

  private:
    void setContents(const std::string& message, const std::string& firstButton,
                     const std::string& secondButton);

    ButtonCallback buttonCallback_;
    ShownCallback shownCallback_;
    bool animated_ = false;
    int voice_ = 0;
    eng::NineSliceSprite* panel_ = nullptr;  // owned by the scene graph
    eng::Menu* buttons_ = nullptr;
};
