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

// Asked: the box is looked at, then answered; true while that takes the frame, false once
// it is over (or when the question was never asked).
bool Autoplay::followQuestion(QuestionTour& question, const char* what) {
    if (!question.asked || question.done) return false;
    // The tap that opens a box lands in the coming frame: look for it a while; and the
    // answer's tap too, before the box is gone.
    if (busy() || now_ - question.askedAt < kLookSeconds) return true;
    auto* box = static_cast<ToastBox*>(Util::getInstance()->openToastBox);
    if (!box) {
        question.done = true;
        return false;
    }
    if (tapNode(stayButton(box))) {
        moment(std::string("answers the ") + what + " question: stay", "", 0);
        wait(1.0);
    }
    return true;
}

void Autoplay::asked(QuestionTour& question, const std::string& what, const std::string& shot) {
    question.asked = true;
    question.askedAt = now_;
    moment(what, shot, 1.2);
}

bool Autoplay::tourQuitQuestion(MainScene* menu) {
    if (!options_.questionTour || quit_.done) return false;
    if (quit_.asked) return followQuestion(quit_, "quit");
    if (now_ - quietSince_ < 1.5 || Util::getInstance()->openToastBox) return false;
    auto& events = eng::SceneManager::shared().getEventDispatcher();
    events.dispatchKey(eng::KeyCode::Back, true);
    events.dispatchKey(eng::KeyCode::Back, false);
    if (!menu->getChildByTag(MainScene::kFinishTag)) return false;
    asked(quit_, "asks to quit", "quit-question");
    return true;
}

bool Autoplay::tourPauseQuestion(GameBus* game) {
    if (!options_.questionTour || pause_.done) return false;
    if (pause_.asked) return followQuestion(pause_, "pause");
    eng::Menu* home = game->homeMenu;
    if (!home || !home->isEnabled() || game->isPaused || home->getChildren().empty()) return false;
    if (!tapNode(home->getChildren().front().get())) return false;
    asked(pause_, "pauses the ride", "pause-question");
    return true;
}
