/*
 * Reacts to each new window size: an upright frame gets a fresh cover laid out for it, and the
 * first one also pauses scene and sounds, noting in the members what it stopped. Hiding resumes
 * what was noted and empties the notes, so a scene that was already paused stays paused. A square
 * window counts as landscape.
 */
#include "TurnPhoneCover.h"

#include <algorithm>
#include <utility>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace {
constexpr eng::Color4B kBackdrop{255, 236, 200, 255};
}

void TurnPhoneCover::frameChanged(eng::Size frame) {
    const bool upright = frame.height > frame.width;
    if (upright) {
        show(frame);  // again on every new size, laid out for it
    } else if (showing_) {
        hide();
    }
}

void TurnPhoneCover::show(eng::Size frame) {
    auto cover = eng::Node::create();
    cover->addChild(eng::ColorLayer::create(kBackdrop, frame.width, frame.height));
    if (auto picture = eng::Sprite::create(kPicture)) {
        const eng::Size size = picture->getContentSize();
        // Fits the picture into 90% of the width and 80% of the height, proportions kept: 500 by
        // 500 in a 1000 by 2000 window scales by min(1.8, 3.2) = 1.8.
        if (size.width > 0 && size.height > 0)
            picture->setScale(
                std::min(frame.width * 0.9f / size.width, frame.height * 0.8f / size.height));
        picture->setPosition({frame.width / 2, frame.height / 2});
        cover->addChild(picture);
    }
    auto& scenes = eng::SceneManager::shared();
    scenes.setCover(cover);
    // On a further size the game is already paused; pausing again would overwrite the notes with
    // nothing left to resume.
    if (showing_) return;
    showing_ = true;
    pausedScene_ = !scenes.isPaused();
    scenes.pause();
    auto& music = eng::MusicEngine::shared();
    pausedEffects_ = music.pauseAllEffects();
    pausedMusic_ = music.isBackgroundMusicPlaying();
    if (pausedMusic_) music.pauseBackgroundMusic();
    pausedSounds_ = eng::AudioEngine::shared().pauseAll();
}

void TurnPhoneCover::hide() {
    showing_ = false;
    auto& scenes = eng::SceneManager::shared();
    scenes.setCover(nullptr);
    if (std::exchange(pausedScene_, false)) scenes.resume();
    auto& music = eng::MusicEngine::shared();
    for (unsigned id : std::exchange(pausedEffects_, {})) music.resumeEffect(id);
    if (std::exchange(pausedMusic_, false)) music.resumeBackgroundMusic();
    for (int id : std::exchange(pausedSounds_, {})) eng::AudioEngine::shared().resume(id);
}
