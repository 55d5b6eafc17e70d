#include "SdlFingers.h"

#include <SDL.h>

#include "engine/scene/SceneManager.h"

namespace {

// The window fraction (0..1, y down) a design point is drawn at: the inverse of the
// scene manager's window-to-design mapping, which is affine.
eng::Vec2 windowFraction(eng::Vec2 design) {
    const auto& scenes = eng::SceneManager::shared();
    const eng::Size frame = scenes.getFrameSize();
    const eng::Vec2 o = scenes.convertFrameToDesign({0, 0});
    const eng::Vec2 ex = scenes.convertFrameToDesign({frame.width, 0}) - o;
    const eng::Vec2 ey = scenes.convertFrameToDesign({0, frame.height}) - o;
    const float det = ex.x * ey.y - ex.y * ey.x;
    if (det == 0) return {0, 0};
    const eng::Vec2 d = design - o;
    return {(d.x * ey.y - d.y * ey.x) / det, (ex.x * d.y - ex.y * d.x) / det};
}

}  // namespace

void SdlFingers::send(eng::TouchPhase phase, eng::Vec2 designPoint) {
    if (phase == eng::TouchPhase::Began) ++finger_;
    const eng::Vec2 at = windowFraction(designPoint);
    SDL_Event e{};
    e.type = phase == eng::TouchPhase::Began   ? SDL_FINGERDOWN
             : phase == eng::TouchPhase::Moved ? SDL_FINGERMOTION
                                               : SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger_;
    e.tfinger.x = at.x;
    e.tfinger.y = at.y;
    e.tfinger.pressure = 1;
    if (SDL_PushEvent(&e) == 1) ++sent_;
}
