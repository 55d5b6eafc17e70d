// Turns SDL events into the scene manager's input, numbered as a phone numbers fingers: the
// first finger down is touch id 0 and each further one the smallest free id; the left mouse
// button is id 0 while no finger is down. The mouse copies a platform makes of a finger (and
// the finger copies SDL may make of the mouse) are dropped, so one finger is never two
// touches. Positions go from window to design coordinates; keys are reported as engine key codes
// (the dispatcher hands Escape and Backspace on as the back key). Window events are answered as
// lifecycle changes for the loop. Depends on SDL2, scene/SceneManager. Main thread only.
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

    // After the last finger lifts, mouse presses this soon are taken for its copy.
    static constexpr std::uint32_t kMouseCopyMs = 600;

  private:
    int fingerId(std::int64_t sdlFinger, bool claim);
    bool mouseMayPress(std::uint32_t timestamp) const;

    SceneManager& scenes_;
    bool mouseDown_ = false;
    std::map<std::int64_t, int> fingers_;
    bool fingerLifted_ = false;
    std::uint32_t fingerLiftedAt_ = 0;  // SDL's milliseconds
};

}  // namespace eng
