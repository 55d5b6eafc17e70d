// The scripted child's tour of the questions about leaving (Autoplay::Options::questionTour):
// once, the back key in the quiet main menu opens the quit question, and once, the home
// button at the first stop of the first ride opens the pause question; each is looked at
// (a screenshot moment) and answered "no", the inviting answer, so the ride goes on.
#include "Autoplay.h"
#include "GameBus.h"
#include "MainScene.h"
#include "ToastBox.h"
#include "Util.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr double kLookSeconds = 2.0;  // the box pops in and reads itself aloud

eng::Node* stayButton(ToastBox* box) {
    return box && box->getButtonMenu() ? box->getButtonMenu()->getChildByTag(0) : nullptr;
}

}  // namespace

bool Autoplay::answerQuestion(const char* what) {
    // The tap that opens a box lands in the coming frame: look for it a while; and the
    // answer's tap too, before the box is gone.
    if (busy() || now_ - questions_.askedAt < kLookSeconds) return true;
    auto* box = static_cast<ToastBox*>(Util::getInstance()->openToastBox);
    if (!box) return false;
    if (tapNode(stayButton(box))) {
        moment(std::string("answers the ") + what + " question: stay", "", 0);
        wait(1.0);
    }
    return true;
}

bool Autoplay::tourQuitQuestion(MainScene* menu) {
    if (!options_.questionTour || questions_.quitDone) return false;
    if (questions_.quitAsked) {
        if (answerQuestion("quit")) return true;
        questions_.quitDone = true;
        return false;
    }
    if (now_ - quietSince_ < 1.5 || Util::getInstance()->openToastBox) return false;
    auto& events = eng::SceneManager::shared().getEventDispatcher();
    events.dispatchKey(eng::KeyCode::Back, true);
    events.dispatchKey(eng::KeyCode::Back, false);
    if (!menu->getChildByTag(MainScene::kFinishTag)) return false;
    questions_.quitAsked = true;
    questions_.askedAt = now_;
    moment("asks to quit", "quit-question", 1.2);
    return true;
}

bool Autoplay::tourPauseQuestion(GameBus* game) {
    if (!options_.questionTour || questions_.pauseDone) return false;
    if (questions_.pauseAsked) {
        if (answerQuestion("pause")) return true;
        questions_.pauseDone = true;
        return false;
    }
    if (!game->homeMenu || !game->homeMenu->isEnabled() || game->isPaused) return false;
    if (!tapNode(game->homeMenu->getChildren().empty()
                     ? nullptr
                     : game->homeMenu->getChildren().front().get()))
        return false;
    questions_.pauseAsked = true;
    questions_.askedAt = now_;
    moment("pauses the ride", "pause-question", 1.2);
    return true;
}
