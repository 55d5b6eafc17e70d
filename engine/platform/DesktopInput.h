// Turns SDL events into the scene manager's input: the left mouse button is touch id 0,
// touch fingers get ids 1, 2, ... (the smallest free), positions go from window to
// design coordinates; keys are reported as engine key codes (the dispatcher hands Escape
// and Backspace on as the back key). Window events are answered as lifecycle
// changes for the loop. Depends on SDL2, scene/SceneManager. Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "engine/base/Geometry.h"
#include "engine/input/KeyCode.h"

union SDL_Event;

namespace eng {

class SceneManager;

class DesktopInput {
  public:
    enum class WindowChange { None, Background, Foreground, Close };

    explicit DesktopInput(SceneManager& scenes) : scenes_(scenes) {}

    // windowSize is in the window's own units (mouse coordinates), frameSize in output
    // pixels; they differ on high-density screens.
    WindowChange handle(const SDL_Event& event, Size windowSize, Size frameSize);

    static KeyCode keyCodeFor(std::int32_t sdlKeycode);

  private:
    int fingerId(std::int64_t sdlFinger, bool claim);

    SceneManager& scenes_;
    bool mouseDown_ = false;
    std::map<std::int64_t, int> fingers_;
};

}  // namespace eng
