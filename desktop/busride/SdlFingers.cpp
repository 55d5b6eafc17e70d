/*
 * Converts one touch step from design coordinates to an SDL finger event and queues it.
 */
#include "SdlFingers.h"

#include <SDL.h>

#include "engine/scene/SceneManager.h"

void SdlFingers::send(eng::TouchPhase phase, eng::Vec2 designPoint) {
    // The id changes only on Began, so the moves and the end of a gesture share it; the first
    // gesture gets 4001.
    if (phase == eng::TouchPhase::Began) ++finger_;
    const auto& scenes = eng::SceneManager::shared();
    const eng::Size frame = scenes.getFrameSize();
    const eng::Vec2 pixel = scenes.convertDesignToFrame(designPoint);
    // Without a frame size the divisions below would have no meaning, so the step is dropped.
    if (frame.width <= 0 || frame.height <= 0) return;
    SDL_Event e{};
    e.type = phase == eng::TouchPhase::Began   ? SDL_FINGERDOWN
             : phase == eng::TouchPhase::Moved ? SDL_FINGERMOTION
                                               : SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger_;
    // SDL takes finger positions as fractions: pixel 512 in a frame 1024 wide becomes 0.5.
    e.tfinger.x = pixel.x / frame.width;
    e.tfinger.y = pixel.y / frame.height;
    e.tfinger.pressure = 1;
    if (SDL_PushEvent(&e) == 1) ++sent_;
}
