// The desktop host: starts SDL, makes the view (a window, or an offscreen surface when
// headless), calls the application's hooks and runs frames until the window closes or the
// scene manager asks to end. Real-time frames step by the frame interval and sleep to keep
// pace; headless runs use virtual time and, with `fast`, never sleep and draw only the frames
// someone keeps (SdlRenderer::captureNextFrame: screenshots, read-backs), unless told to draw
// every frame. Focus lost or minimised calls the background hook, coming back the foreground
// hook. A page opened through the host bridge (a browser) may not take the focus: the first
// press (button, finger or key) in the window after it then counts as coming back, once.
// Coming back after a page also reaches the bridge's resume handler, as the phone's host does.
// Depends on SDL2, render/SdlRenderer, scene/SceneManager, platform/Application,
// platform/HostBridge.
// Main thread only.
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

struct DesktopOptions {
    bool headless = false;  // offscreen surface, no display needed
    bool fast = false;      // no sleeping between frames
    // Headless and fast: draw every frame, not only those captured (frame timings).
    bool drawEveryFrame = false;
    int width = 1024;  // window or surface size in pixels
    int height = 614;
    SdlRendererOptions::Driver driver = SdlRendererOptions::Driver::Software;
    // Stop after this much game time (seconds) or this many frames; 0 = no limit.
    double runSeconds = 0;
    long maxFrames = 0;
    // Saved as PNG from the last frame drawn, when not empty.
    std::string screenshotPath;
    // Overrides the device language from the environment (e.g. "ko", "en_US").
    std::string locale;
    // The host's own fit of the design area, set after the launch hook; unset: the app's.
    std::optional<ResolutionPolicy> fit;
};

class DesktopLoop : public ApplicationHost {
  public:
    DesktopLoop(Application& app, DesktopOptions options);
    ~DesktopLoop() override;
    DesktopLoop(const DesktopLoop&) = delete;
    DesktopLoop& operator=(const DesktopLoop&) = delete;

    // Launches the app and runs until the end; the process exit code.
    int run();

    bool openView(const std::string& title) override;
    LanguageType currentLanguage() const override;

    // One pass over the pending SDL events (run calls it every frame); false once the
    // window has been closed.
    bool pumpEvents();
    bool isInBackground() const { return background_; }
    SdlRenderer* renderer() const { return renderer_.get(); }

    // Programs built on the loop: `before` runs ahead of every frame step (input queued
    // there is delivered in that step), `after` once the frame is drawn. Either may be empty.
    void setFrameHooks(std::function<void()> before, std::function<void()> after);
    // Desktop-sized fullscreen or back to the window; false when there is no window.
    bool setFullscreen(bool on);
    bool isFullscreen() const;

  private:
    bool openRenderer(const std::string& title);
    void enterBackground();
    void enterForeground();
    // Whether a page has opened since the user last came back.
    bool awayOnPage() const;
    void backFromPage();
    bool finished(double gameSeconds, long frames) const;

    Application& app_;
    DesktopOptions options_;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<DesktopInput> input_;
    bool sdlStarted_ = false;
    bool background_ = false;
    bool closed_ = false;
    unsigned long pagesSeen_;
    std::function<void()> beforeFrame_;
    std::function<void()> afterFrame_;
};

}  // namespace eng
