/*
 * Runs the application on SDL: it starts SDL, makes the renderer, then repeats a cycle of pumping
 * events, stepping the scene manager and sleeping until the next frame is due. The loop is also
 * the application's host, so the app's request for a view comes back here during launch. It owns
 * the renderer, while the scene manager and texture cache hold plain pointers to it that are
 * cleared on destruction. Window events and the count of opened pages together decide when the app
 * is told it left or regained the foreground.
 */
#include "engine/platform/DesktopLoop.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/base/Log.h"
#include "engine/media/TextureCache.h"
#include "engine/platform/HostBridge.h"
#include "engine/scene/SceneManager.h"

namespace eng {

// Starting from the current count keeps pages opened before this loop existed from looking like an
// absence.
DesktopLoop::DesktopLoop(Application& app, DesktopOptions options)
    : app_(app), options_(std::move(options)), pagesSeen_(HostBridge::pagesOpened()) {}

DesktopLoop::~DesktopLoop() {
    auto& scenes = SceneManager::shared();
    // The borrowed pointers are cleared before the renderer dies, and only if they still point to
    // this one, so a renderer set by someone else stays. SDL is shut down last, after the renderer
    // that uses it.
    if (scenes.getRenderer() == renderer_.get()) scenes.setRenderer(nullptr);
    if (TextureCache::shared().renderer() == renderer_.get())
        TextureCache::shared().setRenderer(nullptr);
    renderer_.reset();
    if (app_.getHost() == this) app_.setHost(nullptr);
    if (sdlStarted_) SDL_Quit();
}

bool DesktopLoop::openRenderer(const std::string& title) {
    SdlRendererOptions o;
    o.offscreen = options_.headless;
    o.width = options_.width;
    o.height = options_.height;
    o.title = title;
    o.driver = options_.driver;
    if (!o.offscreen && o.driver != SdlRendererOptions::Driver::Software) {
        // run() has already started video for a windowed loop; this covers a view opened before
        // that.
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            logError("DesktopLoop: cannot start video: %s", SDL_GetError());
            return false;
        }
        // The attributes the app asked for; they must be set before the window exists.
        const ContextAttributes& a = Application::getContextAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingCount > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamplingCount);
    }
    renderer_ = SdlRenderer::create(o);
    if (!renderer_) return false;
    // A fast headless run may skip drawing frames nobody will see; drawEveryFrame turns that off.
    renderer_->setDrawsOnlyCapturedFrames(o.offscreen && options_.fast && !options_.drawEveryFrame);
    SceneManager::shared().setRenderer(renderer_.get());
    TextureCache::shared().setRenderer(renderer_.get());
    return true;
}

bool DesktopLoop::openView(const std::string& title) {
    // In a headless run the renderer exists before launch, so the app's own call ends here and
    // succeeds, with no window to title.
    if (renderer_) {
        if (renderer_->window()) SDL_SetWindowTitle(renderer_->window(), title.c_str());
        return true;
    }
    return openRenderer(title);
}

LanguageType DesktopLoop::currentLanguage() const {
    if (!options_.locale.empty()) return languageFromLocale(options_.locale);
    // The first variable that is set and not empty wins: an empty LC_ALL with LANG=ko_KR.UTF-8
    // gives Korean.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageFromLocale(value);
    }
    return LanguageType::English;
}

void DesktopLoop::enterBackground() {
    // One departure can bring several events, such as focus lost and then minimized; the app hears
    // of the first only.
    if (background_) return;
    background_ = true;
    app_.applicationDidEnterBackground();
}

void DesktopLoop::enterForeground() {
    // This also swallows the shown and focus events of a window that has just opened.
    if (!background_) return;
    background_ = false;
    app_.applicationWillEnterForeground();
    if (awayOnPage()) backFromPage();
}

bool DesktopLoop::awayOnPage() const {
    return HostBridge::pagesOpened() != pagesSeen_;
}

void DesktopLoop::backFromPage() {
    // Updated before the resume call, so that a page opened from within it counts as a new
    // absence. Several pages opened before the return, say a count going from 5 to 7, give one
    // resume.
    pagesSeen_ = HostBridge::pagesOpened();
    HostBridge::shared().onHostResume();
}

namespace {

// A press, not a release: the release that opened the page must not count as the return.
bool isPress(const SDL_Event& e) {
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN ||
           (e.type == SDL_KEYDOWN && !e.key.repeat);
}

}  // namespace

bool DesktopLoop::pumpEvents() {
    if (!input_) input_ = std::make_unique<DesktopInput>(SceneManager::shared());
    const Size frame =
        renderer_ ? renderer_->outputSize() : Size(float(options_.width), float(options_.height));
    Size window = frame;
    // Mouse events use window units, which differ from output pixels on high-density screens;
    // without a window both sizes are equal and the scale is 1.
    if (renderer_ && renderer_->window()) {
        int w = 0, h = 0;
        SDL_GetWindowSize(renderer_->window(), &w, &h);
        window = Size(float(w), float(h));
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The window kept its focus while the page opened, so no focus gain will bring the
        // game back: the user's next press in it does, and then goes on to the game.
        if (!background_ && isPress(e) && awayOnPage()) {
            log("DesktopLoop: back from the page opened (the window kept the focus)");
            // Called directly because enterForeground() returns at once while background_ is
            // false.
            app_.applicationWillEnterForeground();
            backFromPage();
        }
        switch (input_->handle(e, window, frame)) {
            case DesktopInput::WindowChange::Background:
                enterBackground();
                break;
            case DesktopInput::WindowChange::Foreground:
                enterForeground();
                break;
            case DesktopInput::WindowChange::Close:
                // The remaining events are still handled, and closed_ stays set, so later calls
                // return false too.
                closed_ = true;
                break;
            case DesktopInput::WindowChange::None:
                break;
        }
    }
    return !closed_;
}

void DesktopLoop::setFrameHooks(std::function<void()> before, std::function<void()> after) {
    beforeFrame_ = std::move(before);
    afterFrame_ = std::move(after);
}

bool DesktopLoop::setFullscreen(bool on) {
    SDL_Window* window = renderer_ ? renderer_->window() : nullptr;
    if (!window) return false;
    return SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool DesktopLoop::isFullscreen() const {
    SDL_Window* window = renderer_ ? renderer_->window() : nullptr;
    // This mask includes the bit of SDL_WINDOW_FULLSCREEN, so either kind of full screen counts.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool DesktopLoop::finished(double gameSeconds, long frames) const {
    // A limit of 0 means none. The small tolerance absorbs rounding: sixty steps of 1/60 may add
    // up to just under 1.0, and a one-second run would otherwise take an extra step.
    return (options_.runSeconds > 0 && gameSeconds >= options_.runSeconds - 1e-9) ||
           (options_.maxFrames > 0 && frames >= options_.maxFrames);
}

int DesktopLoop::run() {
    const Uint32 systems = SDL_INIT_EVENTS | (options_.headless ? 0 : SDL_INIT_VIDEO);
    if (SDL_Init(systems) != 0) {
        logError("DesktopLoop: cannot start SDL: %s", SDL_GetError());
        return 1;
    }
    sdlStarted_ = true;
    // The host must be set before launch, since the app opens its view and asks for the language
    // through it.
    app_.setHost(this);
    app_.initContextAttributes();
    if (options_.headless && !openRenderer("")) return 1;
    if (!app_.applicationDidFinishLaunching()) return 1;
    // Applied after launch, so it overrides a policy the app set there.
    if (options_.fit) SceneManager::shared().setResolutionPolicy(*options_.fit);
    // Covers an app that launched without opening a view.
    if (!renderer_ && !openRenderer("")) return 1;

    using Clock = std::chrono::steady_clock;
    auto& scenes = SceneManager::shared();
    auto next = Clock::now();
    double gameSeconds = 0;
    long frames = 0;
    const bool capture = !options_.screenshotPath.empty();
    while (!scenes.isQuitRequested() && !finished(gameSeconds, frames)) {
        if (!pumpEvents()) break;
        const double interval = scenes.getAnimationInterval();
        if (scenes.isAnimating()) {
            if (beforeFrame_) beforeFrame_();
            // Requested for each step, because a quit or close can make any frame the last one.
            if (capture) renderer_->captureNextFrame();
            scenes.step(float(interval));
            gameSeconds += interval;
            if (afterFrame_) afterFrame_();
        }
        // Passes without animation count as frames but add no game time, so maxFrames also ends a
        // paused run.
        ++frames;
        if (!options_.fast) {
            // Advancing the schedule rather than the current time keeps small oversleeps from
            // adding up. After a 100 ms stall the next frames run without sleeping until they
            // catch up; after 400 ms the schedule restarts from now.
            next += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(interval));
            const auto now = Clock::now();
            if (next < now - std::chrono::milliseconds(250)) next = now;  // do not race to catch up
            std::this_thread::sleep_until(next);
        }
    }
    // Closing the window leaves the loop by break, so the screenshot is saved then as well.
    if (capture && !renderer_->saveScreenshot(options_.screenshotPath)) return 1;
    return 0;
}

}  // namespace eng
