// The event popup: the first event of Util's eventList with a close and a server-captioned
// action button over a blocking layer. Leaving it either way puts the event to sleep for
// its interval (a settings key); closing calls the opener back, the action button opens the
// event page instead (and calls back only when no page opened); showing and action taps are
// reported. Depends on engine/, AdAppPopup (the shared frame), CommonPopup, CommonRPC, Util.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "EventInfo.h"
#include "engine/scene/Layer.h"

namespace eng {
class ColorLayer;
class Menu;
}  // namespace eng

class EventAppPopup : public eng::Layer {
  public:
    using Callback = std::function<void()>;

    // Built complete; the opener places it at (0, 0) with anchor (0, 0), adds it to its
    // scene and keeps no reference. With eventList empty it calls `callback` at once and
    // builds nothing.
    explicit EventAppPopup(Callback callback);
    ~EventAppPopup() override = default;

    void setPopupInfo();
    void makeBlockMenu();
    void setUi();
    std::string getImageName(const std::string& url);
    void menuButtonCallback(eng::Ref* sender);
    void moveEventPage(const std::string& link);

    const std::string& getEventName() const { return eventName_; }
    // Lets go of the picture (see AdAppPopup::releasePicture).
    void onExit() override;

  private:
    void sleepEvent();

    eng::ColorLayer* blockLayer_ = nullptr;  // owned by the scene graph
    eng::Menu* menu_ = nullptr;
    EventInfo event_;
    std::string imgUrl_;
    std::string buttonText_;
    std::string eventLink_;
    std::string eventName_;
    std::string picturePath_;
    Callback callback_;
    bool empty_ = false;
};
