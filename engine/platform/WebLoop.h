// The browser host: starts SDL on the page's canvas, calls the application's hooks and
// runs one frame step per interval of real time from the page's animation frames (no
// blocking loop: the page must get control back between frames). The canvas follows the
// window's size; the page's visibility calls the background and foreground hooks. After a
// tab was opened through the host bridge, the page's return (visible again, the focus back,
// or the next press in it) delivers the host's resume once, as the desktop loop does; the
// browser's back gesture and Escape are the back key. The page's own controls reach it
// through WebLoop::shared(). Depends on SDL2 (emscripten), render/SdlRenderer,
// scene/SceneManager, platform/DesktopInput. Emscripten builds only; main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/DesktopInput.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/SceneManager.h"

namespace eng {

struct WebOptions {
    SdlRendererOptions::Driver driver = SdlRendererOptions::Driver::OpenGL;
    // The page's language (navigator.language) unless set, e.g. "ko" or "en_US".
    std::string locale;
    // Steps frames as fast as the page allows (a few per animation frame), not in real
    // time: game time then runs ahead of the clock, as in the desktop's fast runs.
    bool fast = false;
    // The host's own fit of the design area, set after the launch hook; unset: the app's.
    std::optional<ResolutionPolicy> fit;
};

class WebLoop : public ApplicationHost {
  public:
    WebLoop(Application& app, WebOptions options);
    ~WebLoop() override;
    WebLoop(const WebLoop&) = delete;
    WebLoop& operator=(const WebLoop&) = delete;

    // The loop that runs, or null.
    static WebLoop* shared();

    // Launches the app and hands the frames to the page; returns at once (the page calls
    // back for every frame). False when SDL or the view cannot start.
    bool start();

    bool openView(const std::string& title) override;
    LanguageType currentLanguage() const override;

    // `before` runs ahead of every frame step, `after` once the frame is drawn.
    void setFrameHooks(std::function<void()> before, std::function<void()> after);

    // Frames are not stepped while the gate says no (the page's driver has input of the
    // game's own making still to send).
    void setStepGate(std::function<bool()> gate) { gate_ = std::move(gate); }
    // Mouse and finger events that have reached the game: presses, releases and moves.
    struct PointerCounts {
        long presses = 0, releases = 0, moves = 0;
    };
    const PointerCounts& pointerCounts() const { return pointer_; }

    // The page's calls.
    void visibilityChanged(bool hidden);
    void pageFocused();
    void backPressed();
    bool setFullscreen(bool on);

    bool isInBackground() const { return background_; }
    SdlRenderer* renderer() const { return renderer_.get(); }

  private:
    static void frameThunk(void* self);
    void frame();
    void stepOnce();
    // Whether a tab has opened since the page last came back.
    bool awayOnPage() const;
    void backFromPage();

    Application& app_;
    WebOptions options_;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<DesktopInput> input_;
    bool background_ = false;
    unsigned long pagesSeen_ = 0;
    double lastTime_ = -1;  // ms of the page clock at the last frame
    double owed_ = 0;       // real seconds not yet stepped
    std::function<void()> beforeFrame_;
    std::function<void()> afterFrame_;
    std::function<bool()> gate_;
    PointerCounts pointer_;
};

}  // namespace eng
