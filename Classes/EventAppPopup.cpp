#include "EventAppPopup.h"

#include "AdAppPopup.h"
#include "CommonPopup.h"
#include "CommonRPC.h"
#include "SettingsKeys.h"
#include "SoundKinds.h"
#include "Util.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/StringFormat.h"
#include "engine/media/Files.h"
#include "engine/scene/ColorLayer.h"
#include "engine/store/SettingsStore.h"

EventAppPopup::EventAppPopup(Callback callback) : callback_(std::move(callback)) {
    setPopupInfo();
    if (empty_) return;
    makeBlockMenu();
    setUi();
}

void EventAppPopup::setPopupInfo() {
    Util* util = Util::getInstance();
    if (util->eventList.empty()) {
        empty_ = true;
        if (callback_) callback_();
        removeFromParentAndCleanup(true);
        return;
    }
    const EventInfo& event = util->eventList.front();
    event_ = event;
    imgUrl_ = event.img_url;
    buttonText_ = event.btn_text;
    eventLink_ = event.event_link;
    eventName_ = event.event_name;
}

void EventAppPopup::makeBlockMenu() {
    auto layer = CommonPopup::createBlockLayer();
    blockLayer_ = layer.get();
    addChild(layer);
}

void EventAppPopup::setUi() {
    picturePath_ = eng::Files::shared().getWritablePath() + getImageName(imgUrl_);
    const AdAppPopup::Frame frame =
        AdAppPopup::buildFrame(blockLayer_, picturePath_, buttonText_, 124,
                               [this](eng::Ref* sender) { menuButtonCallback(sender); });
    menu_ = frame.menu;
    Util* util = Util::getInstance();
    CommonRPC::getInstance()->setEventAction(util->getPackageID(), "android", util->getLanguage(),
                                             "show", eventName_);
}

void EventAppPopup::onExit() {
    eng::Layer::onExit();
    AdAppPopup::releasePicture(picturePath_);
}

std::string EventAppPopup::getImageName(const std::string& url) {
    return Util::getInstance()->getImageName(url);
}

// Its own event, whatever the list holds by now.
void EventAppPopup::sleepEvent() {
    const std::string key = SettingsKeys::eventWakeTime(event_.tbl_key, event_.fix_date);
    auto& settings = eng::SettingsStore::shared();
    settings.setDoubleForKey(key, Util::getInstance()->serverTime + event_.interval);
    settings.flush();
}

void EventAppPopup::menuButtonCallback(eng::Ref* sender) {
    if (SoundKinds::effects())
        eng::AudioEngine::shared().play2d("sound/ui_base_2.mp3", false, 1.0f);
    if (!sender) return;
    eng::RefPtr<EventAppPopup> keepAlive(this);
    switch (static_cast<eng::Node*>(sender)->getTag()) {
        case AdAppPopup::kCloseTag:
            if (callback_) {
                sleepEvent();
                callback_();
            }
            removeFromParentAndCleanup(true);
            break;
        case AdAppPopup::kMainButtonTag:
            sleepEvent();
            moveEventPage(eventLink_);
            removeFromParentAndCleanup(true);
            break;
        default:
            break;
    }
}

void EventAppPopup::moveEventPage(const std::string& link) {
    Util* util = Util::getInstance();
    // The opener goes on to its next popup when the user comes back from the page (the
    // host's resume). A page that did not open, the gate closed or answered wrong included,
    // brings no such return: the opener goes on at once, as for a close, so that the
    // events after this one are still offered. The popup may be gone by then.
    util->moveEventWebView(link, [callback = callback_](bool opened) {
        if (!opened && callback) callback();
    });
    CommonRPC::getInstance()->setEventAction(util->getPackageID(), "android", util->getLanguage(),
                                             "click", eventName_);
}
