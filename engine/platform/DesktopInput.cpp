/*
 * Translates SDL events into touches and keys queued on the scene manager, and answers window
 * events with a lifecycle change for the caller to carry out. Events must come in SDL's order,
 * because moves and releases are passed on only for a press that was accepted before them. Mouse
 * and fingers draw on one set of touch ids, and the time of the last finger lift decides whether a
 * mouse press counts.
 */
#include "engine/platform/DesktopInput.h"

#include <SDL.h>

#include "engine/scene/SceneManager.h"

namespace eng {

// Letters, digits and function keys are mapped by offset, so KeyCode must keep each of these
// ranges consecutive and in SDL's order: SDLK_c is SDLK_a + 2 and gives KeyCode::A + 2. A key
// without a mapping gives None, which handle() drops.
KeyCode DesktopInput::keyCodeFor(std::int32_t k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_MENU:
            return KeyCode::Menu;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KeyCode::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return KeyCode::Ctrl;
        case SDLK_LALT:
        case SDLK_RALT:
            return KeyCode::Alt;
        default:
            return KeyCode::None;
    }
}

// Only a finger going down claims an id; a move or lift of an unknown finger gets -1 and is
// ignored. With ids 0 and 1 held, lifting 0 frees it, so the next finger gets 0 while the other
// keeps 1.
int DesktopInput::fingerId(std::int64_t finger, bool claim) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!claim) return -1;
    auto inUse = [this](int id) {
        // The mouse has no entry in fingers_, so its hold on id 0 is checked apart; a finger
        // landing during a mouse drag gets 1.
        if (id == 0 && mouseDown_) return true;
        for (const auto& entry : fingers_)
            if (entry.second == id) return true;
        return false;
    };
    int id = 0;
    while (inUse(id)) ++id;
    fingers_[finger] = id;
    return id;
}

bool DesktopInput::mouseMayPress(std::uint32_t timestamp) const {
    if (!fingers_.empty()) return false;
    // Without fingerLifted_, the initial lift time of 0 would refuse presses in SDL's first 600
    // ms. The unsigned difference stays right when the clock wraps: a lift 100 ms before the wrap
    // and a press 300 ms after it are 400 ms apart, so the press is refused.
    return !fingerLifted_ || timestamp - fingerLiftedAt_ >= kMouseCopyMs;
}

DesktopInput::WindowChange DesktopInput::handle(const SDL_Event& e, Size window, Size frame) {
    // Mouse positions are scaled to output pixels first: in a window 800 wide with 1600 pixels of
    // output, x = 100 becomes 200. A window size of zero falls back to 1 instead of dividing by
    // it.
    const float sx = window.width > 0 ? frame.width / window.width : 1;
    const float sy = window.height > 0 ? frame.height / window.height : 1;
    auto mouse = [&](int x, int y) {
        return scenes_.convertFrameToDesign(Vec2(float(x) * sx, float(y) * sy));
    };
    switch (e.type) {
        case SDL_QUIT:
            return WindowChange::Close;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return WindowChange::Close;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    return WindowChange::Background;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    return WindowChange::Foreground;
                default:
                    return WindowChange::None;
            }
        // Touch screens also send mouse events for the first finger, marked as such by SDL,
        // not marked by a browser that was not told otherwise: the fingers speak for it.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
                !mouseDown_ && mouseMayPress(e.button.timestamp)) {
                mouseDown_ = true;
                scenes_.queueTouch(TouchPhase::Began, 0, mouse(e.button.x, e.button.y));
            }
            return WindowChange::None;
        case SDL_MOUSEMOTION:
            if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                scenes_.queueTouch(TouchPhase::Moved, 0, mouse(e.motion.x, e.motion.y));
            return WindowChange::None;
        case SDL_MOUSEBUTTONUP:
            // mouseDown_ is set only by an accepted press, so the release of a refused copy ends
            // no touch.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
                mouseDown_) {
                mouseDown_ = false;
                scenes_.queueTouch(TouchPhase::Ended, 0, mouse(e.button.x, e.button.y));
            }
            return WindowChange::None;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return WindowChange::None;
            const int id = fingerId(std::int64_t(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
            if (id < 0) return WindowChange::None;
            // SDL gives finger positions as fractions of the window, so they are multiplied by the
            // frame size and need no sx or sy.
            const Vec2 point = scenes_.convertFrameToDesign(
                Vec2(e.tfinger.x * frame.width, e.tfinger.y * frame.height));
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            scenes_.queueTouch(phase, id, point);
            if (e.type == SDL_FINGERUP) {
                // Forgotten only after the Ended touch is queued under its id; from here on the id
                // is free again.
                fingers_.erase(std::int64_t(e.tfinger.fingerId));
                fingerLifted_ = true;
                fingerLiftedAt_ = e.tfinger.timestamp;
            }
            return WindowChange::None;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Holding a key down reports one press, not a stream of them.
            if (e.key.repeat) return WindowChange::None;
            const KeyCode key = keyCodeFor(e.key.keysym.sym);
            if (key != KeyCode::None) scenes_.queueKey(key, e.type == SDL_KEYDOWN);
            return WindowChange::None;
        }
        default:
            return WindowChange::None;
    }
}

}  // namespace eng
