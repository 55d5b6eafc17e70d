#include "engine/platform/WebLoop.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/media/Prefetch.h"
#include "engine/media/TextureCache.h"
#include "engine/platform/HostBridge.h"
#include "engine/scene/SceneManager.h"

namespace eng {

namespace {

WebLoop* running = nullptr;

// Steps owed beyond this after a stall (a hidden tab, a long load) are dropped rather
// than raced through.
constexpr int kMaxStepsPerFrame = 4;
constexpr int kMaxFastSteps = 8;
constexpr double kFastBudgetMs = 10;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (running) running->visibilityChanged(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL onFocus(int, const EmscriptenFocusEvent*, void*) {
    if (running) running->pageFocused();
    return EM_FALSE;
}

// A press, not a release: the release that opened the tab must not count as the return.
bool isPress(const SDL_Event& e) {
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN ||
           (e.type == SDL_KEYDOWN && !e.key.repeat);
}

// The browser's back gesture: a history entry of our own is kept on top, and popping it
// is the back key (and puts it back, so the page is not left).
// clang-format off
EM_JS(void, eng_web_watch_back, (), {
    history.pushState({busride : 1}, String());
    window.addEventListener(
        "popstate", function() {
            history.pushState({busride : 1}, String());
            _eng_web_back();
        });
});
// clang-format on

// clang-format off
EM_JS(int, eng_web_language, (char* out, int size), {
    stringToUTF8(navigator.language || "en", out, size);
    return 0;
});
// clang-format on

// The page's file loader (page.js): fetches the names into the page's files, foreground
// loads before background ones, then calls back with the id.
// clang-format off
EM_JS(void, eng_web_prefetch, (const char* names, int background, int id), {
    Module.busrideFiles.fetch(UTF8ToString(names).split("\n"), !!background)
        .then(function() { if (id) _eng_web_prefetch_done(id); });
});
// clang-format on

std::map<int, Prefetch::Done>& prefetchesWaiting() {
    static std::map<int, Prefetch::Done> waiting;
    return waiting;
}

void fetchIntoThePage(const std::vector<std::string>& names, bool background, Prefetch::Done done) {
    static int lastId = 0;
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : "\n") + name;
    int id = 0;
    if (done) {
        id = ++lastId;
        prefetchesWaiting()[id] = std::move(done);
    }
    eng_web_prefetch(joined.c_str(), background ? 1 : 0, id);
}

}  // namespace

WebLoop::WebLoop(Application& app, WebOptions options)
    : app_(app), options_(std::move(options)), pagesSeen_(HostBridge::pagesOpened()) {}

WebLoop::~WebLoop() {
    if (running == this) running = nullptr;
    auto& scenes = SceneManager::shared();
    if (scenes.getRenderer() == renderer_.get()) scenes.setRenderer(nullptr);
    if (TextureCache::shared().renderer() == renderer_.get())
        TextureCache::shared().setRenderer(nullptr);
    if (app_.getHost() == this) app_.setHost(nullptr);
}

WebLoop* WebLoop::shared() {
    return running;
}

bool WebLoop::openView(const std::string& title) {
    if (renderer_) return true;
    int w = 0, h = 0;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    w = cssW > 0 ? int(cssW) : 1024;
    h = cssH > 0 ? int(cssH) : 614;
    SdlRendererOptions o;
    o.width = w;
    o.height = h;
    o.title = title;
    o.driver = options_.driver;
    o.resizable = true;  // SDL then follows the canvas's size on the page
    renderer_ = SdlRenderer::create(o);
    if (!renderer_) return false;
    SceneManager::shared().setRenderer(renderer_.get());
    TextureCache::shared().setRenderer(renderer_.get());
    log("WebLoop: %dx%d, %s", w, h, renderer_->driverName().c_str());
    return true;
}

LanguageType WebLoop::currentLanguage() const {
    if (!options_.locale.empty()) return languageFromLocale(options_.locale);
    char tag[64] = {};
    eng_web_language(tag, sizeof tag);
    std::string locale = tag;  // "ko-KR" -> "ko_KR"
    for (char& c : locale)
        if (c == '-') c = '_';
    return languageFromLocale(locale);
}

void WebLoop::setFrameHooks(std::function<void()> before, std::function<void()> after) {
    beforeFrame_ = std::move(before);
    afterFrame_ = std::move(after);
}

void WebLoop::visibilityChanged(bool hidden) {
    if (hidden == background_) return;
    background_ = hidden;
    if (hidden) {
        app_.applicationDidEnterBackground();
    } else {
        lastTime_ = -1;  // the hidden time is not owed
        app_.applicationWillEnterForeground();
        if (awayOnPage()) {
            log("WebLoop: back from the tab opened (the page shown again)");
            backFromPage();
        }
    }
}

void WebLoop::pageFocused() {
    if (background_ || !awayOnPage()) return;
    log("WebLoop: back from the tab opened (the page got the focus)");
    app_.applicationWillEnterForeground();
    backFromPage();
}

bool WebLoop::awayOnPage() const {
    return HostBridge::pagesOpened() != pagesSeen_;
}

void WebLoop::backFromPage() {
    pagesSeen_ = HostBridge::pagesOpened();
    HostBridge::shared().onHostResume();
}

void WebLoop::backPressed() {
    log("WebLoop: the browser's back is the back key");
    auto& scenes = SceneManager::shared();
    scenes.queueKey(KeyCode::Escape, true);
    scenes.queueKey(KeyCode::Escape, false);
}

bool WebLoop::setFullscreen(bool on) {
    if (!on) return emscripten_exit_fullscreen() == EMSCRIPTEN_RESULT_SUCCESS;
    EmscriptenFullscreenStrategy strategy{};
    strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_STRETCH;
    strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_STDDEF;
    strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
    // Browsers allow it only inside a user"s input: deferred to the next one if needed.
    const EMSCRIPTEN_RESULT r =
        emscripten_request_fullscreen_strategy("#canvas", EM_TRUE, &strategy);
    return r == EMSCRIPTEN_RESULT_SUCCESS || r == EMSCRIPTEN_RESULT_DEFERRED;
}

bool WebLoop::start() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("WebLoop: cannot start SDL: %s", SDL_GetError());
        return false;
    }
    // Touches come as fingers; the mouse copies SDL would make of them are not wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    app_.setHost(this);
    Prefetch::shared().setFetcher(&fetchIntoThePage);
    app_.initContextAttributes();
    if (!app_.applicationDidFinishLaunching()) return false;
    if (options_.fit) SceneManager::shared().setResolutionPolicy(*options_.fit);
    if (!renderer_ && !openView("")) return false;
    running = this;
    input_ = std::make_unique<DesktopInput>(SceneManager::shared());
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &onVisibility);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, &onFocus);
    eng_web_watch_back();
    // 0 frames a second: the page"s animation frames pace the loop.
    emscripten_set_main_loop_arg(&WebLoop::frameThunk, this, 0, 0);
    return true;
}

void WebLoop::frameThunk(void* self) {
    static_cast<WebLoop*>(self)->frame();
}

void WebLoop::stepOnce() {
    auto& scenes = SceneManager::shared();
    if (beforeFrame_) beforeFrame_();
    scenes.step(float(scenes.getAnimationInterval()));
    if (afterFrame_) afterFrame_();
}

void WebLoop::frame() {
    auto& scenes = SceneManager::shared();
    const Size out = renderer_->outputSize();
    int w = 0, h = 0;
    SDL_GetWindowSize(renderer_->window(), &w, &h);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A tab may open without the page ever being hidden or losing the focus: the
        // child's next press in the page is then the return, and goes on to the game.
        if (!background_ && isPress(e) && awayOnPage()) {
            log("WebLoop: back from the tab opened (a press in the page)");
            app_.applicationWillEnterForeground();
            backFromPage();
        }
        // The page"s visibility, not the window"s focus, is the lifecycle here.
        input_->handle(e, Size(float(w), float(h)), out);
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) ++pointer_.presses;
        if (e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP) ++pointer_.releases;
        if (e.type == SDL_MOUSEMOTION || e.type == SDL_FINGERMOTION) ++pointer_.moves;
    }
    if (scenes.isQuitRequested()) {
        emscripten_cancel_main_loop();
        log("WebLoop: the app ended");
        return;
    }
    const double now = emscripten_get_now();
    if (lastTime_ < 0) lastTime_ = now - scenes.getAnimationInterval() * 1000.0;
    owed_ += (now - lastTime_) / 1000.0;
    lastTime_ = now;
    if (!scenes.isAnimating() || background_ || (gate_ && !gate_())) {
        owed_ = 0;
        return;
    }
    const double interval = scenes.getAnimationInterval();
    int steps = 0;
    if (options_.fast) {
        // Leaves the page a few milliseconds of each display frame for its own work. Only
        // the state after the last step is seen: the steps draw only frames kept for a
        // screenshot, and the display frame is drawn once at the end.
        renderer_->setDrawsOnlyCapturedFrames(true);
        while (steps < kMaxFastSteps && emscripten_get_now() - now < kFastBudgetMs) {
            stepOnce();
            ++steps;
        }
        renderer_->setDrawsOnlyCapturedFrames(false);
        scenes.render();
        owed_ = 0;
        return;
    }
    // A frame a little early still steps: the display"s rate is near the game"s.
    while (owed_ >= interval * 0.5 && steps < kMaxStepsPerFrame) {
        stepOnce();
        owed_ -= interval;
        ++steps;
    }
    if (steps == kMaxStepsPerFrame) owed_ = 0;
}

}  // namespace eng

extern "C" {

// Called by the page once a load's files are in (a promise's callback: between frames).
EMSCRIPTEN_KEEPALIVE void eng_web_prefetch_done(int id) {
    auto& waiting = eng::prefetchesWaiting();
    const auto it = waiting.find(id);
    if (it == waiting.end()) return;
    eng::Prefetch::Done done = std::move(it->second);
    waiting.erase(it);
    if (done) done();
}

EMSCRIPTEN_KEEPALIVE void eng_web_back() {
    if (eng::WebLoop* loop = eng::WebLoop::shared()) loop->backPressed();
}

EMSCRIPTEN_KEEPALIVE int eng_web_fullscreen(int on) {
    eng::WebLoop* loop = eng::WebLoop::shared();
    return loop && loop->setFullscreen(on != 0) ? 1 : 0;
}

}  // extern "C"
