// GameScene, the pause, the exit question, the back key and leaving the ride.
#include "GameScene.h"
#include "SceneFiles.h"

#include "SelectCharacterScene.h"
#include "SoundKinds.h"
#include "ToastBox.h"
#include "Util.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/media/TextureCache.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace {

// "no" stays in the ride and is the inviting answer; "yes" goes home.
constexpr const char* kStayPicture = "image/toast/answer_play.png";
constexpr const char* kLeavePicture = "image/toast/answer_home.png";

// A static inside the function is built on first use, so setLeaveSceneFactory can be called at any
// time; the returned reference lets it replace the stored value.
GameScene::SceneFactory& leaveSceneFactory() {
    static GameScene::SceneFactory factory;
    return factory;
}

eng::RefPtr<eng::Scene> makeLeaveScene() {
    // An empty function tests false, which is how passing an empty factory restores the selection
    // scene.
    if (auto& factory = leaveSceneFactory()) return factory();
    return SelectCharacterScene::createScene();
}

}  // namespace

void GameScene::setLeaveSceneFactory(SceneFactory factory) {
    leaveSceneFactory() = std::move(factory);
}

std::string GameScene::questionVoice() const {
    return narrationFolder() + "narr_ask_exit.mp3";
}

// isPaused is set at once and turns away a second call, while sounds and scheduler are stopped in
// the callback given to the box. The resume has to undo both parts.
void GameScene::menuStopCallback(eng::Ref*) {
    if (isPaused) return;
    if (SoundKinds::effects()) audio().play2d("sound/ui_base_1.mp3", false, 1.0f);
    isPaused = true;
    homeMenu->setEnabled(false);
    auto box = eng::make<ToastBox>(ToastBox::ShownCallback([this](bool) {
                                       music().pauseAllEffects();
                                       music().pauseBackgroundMusic();
                                       audio().pauseAll();
                                       // Keeps the list of what was stopped here, so that the
                                       // resume wakes those targets and no others.
                                       pausedTargets_ = getScheduler().pauseAllTargets();
                                       audio().pauseAll();
                                       // After the pause, which would hold it too.
                                       if (auto* question = getChildByTag<ToastBox>(kPauseBoxTag))
                                           question->speak(questionVoice());
                                   }),
                                   text("ask_exit"), text("no"), text("yes"), true);
    box->setAnswerPictures(kStayPicture, kLeavePicture, 0);
    box->delegate = this;
    // The tag is how clickedButtonAtIndex tells this box from the exit question of the ending,
    // which shows the same texts.
    box->setTag(kPauseBoxTag);
    addChild(box, 500);
}

void GameScene::menuResumeCallback(eng::Ref*) {
    if (SoundKinds::effects()) audio().play2d("sound/ui_base_2.mp3", false, 1.0f);
    isPaused = false;
    music().resumeAllEffects();
    music().resumeBackgroundMusic();
    audio().resumeAll();
    homeMenu->setEnabled(true);
    // The exchange empties the member, so a later resume or exitGame cannot wake old targets
    // again.
    getScheduler().resumeTargets(std::exchange(pausedTargets_, {}));
    audio().resumeAll();
    // Comes last, when targets and sounds run again. Clearing the flag in the same step makes a
    // delayed start happen once.
    if (std::exchange(gameBeginPending_, false)) gameBegin();
}

// Asks during the ending without pausing anything. isExitAsked keeps a second box away and makes
// menuReStartCallback ignore taps until "no" clears it.
void GameScene::menuConfirmExitCallback(eng::Ref*) {
    if (isExitAsked) return;
    isExitAsked = true;
    if (SoundKinds::effects()) audio().play2d("sound/ui_base_2.mp3", false, 1.0f);
    auto box = eng::make<ToastBox>(text("ask_exit"), text("no"), text("yes"), true);
    box->setAnswerPictures(kStayPicture, kLeavePicture, 0);
    box->speak(questionVoice());
    box->delegate = this;
    addChild(box, 100);
}

void GameScene::clickedButtonAtIndex(ToastBox* box, int index) {
    // Index 0 stays and index 1 leaves for both boxes, but staying means a resume only for the
    // pause box.
    if (box && box->getTag() == kPauseBoxTag) {
        if (index == 0)
            menuResumeCallback(nullptr);
        else if (index == 1)
            exitGame();
        return;
    }
    if (index == 1) {
        // No pause is involved here; the flag serves to let the leaving start once even if the
        // answer arrives twice.
        if (isPaused) return;
        isPaused = true;
        exitGame();
    } else if (index == 0) {
        isExitAsked = false;
    }
}

void GameScene::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (!eng::isBackKey(key) || isBackKeyLocked) return;
    Util& u = util();
    // An open box takes the key first. After that Back toggles the pause during the opening and
    // the ride, and asks the exit question during the ending.
    if (u.openToastBox) {
        // Answered "no" without the box's own click sound; the resume plays its own.
        eng::RefPtr<ToastBox> box(u.openToastBox);
        clickedButtonAtIndex(box, 0);
        // The box did not handle this answer itself, so it is removed here. The local reference
        // keeps it valid through the callback and the removal.
        box->removeFromParentAndCleanup(true);
        u.openToastBox = nullptr;
    } else if (!isEnding) {
        if (isPaused)
            menuResumeCallback(nullptr);
        else
            menuStopCallback(nullptr);
    } else if (!isExitAsked) {
        menuConfirmExitCallback(nullptr);
    }
}

void GameScene::exitGame() {
    // A start of play still waiting for the resume is dropped, since the ride is being left.
    gameBeginPending_ = false;
    getScheduler().resumeTargets(std::exchange(pausedTargets_, {}));
    stopAllActions();
    // Reaches three levels below the scene; actions on deeper nodes are not stopped here.
    for (const auto& child : getChildren()) {
        child->stopAllActions();
        for (const auto& grandchild : child->getChildren()) {
            grandchild->stopAllActions();
            for (const auto& great : grandchild->getChildren()) great->stopAllActions();
        }
    }
    audio().stopAll();
    music().stopBackgroundMusic();
    // An id does not say which engine gave it, so both are asked. The check matters because
    // stopEffect takes an unsigned number, and -1 from a muted narration would become a huge one.
    const auto stopEverywhere = [](int id) {
        audio().stop(id);
        if (id > 0) music().stopEffect(static_cast<unsigned>(id));
    };
    stopEverywhere(narrationId);
    for (int id : soundIds) stopEverywhere(id);
    eng::HttpClient::destroyInstance();
    // Frames refer to textures, so they are dropped first. Both caches are emptied before the
    // selection files are loaded.
    eng::SpriteFrameCache::shared().removeSpriteFrames();
    eng::TextureCache::shared().removeAllTextures();
    // The callback captures nothing, and the next scene is made only when it runs, after the
    // caches were cleared.
    SceneFiles::load(SceneFiles::selectionKey(), this, [] {
        eng::SceneManager::shared().replaceSceneWithFade(makeLeaveScene(), 3.0f,
                                                         eng::Color3B::black());
    });
}
