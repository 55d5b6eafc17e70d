// The desktop host: SDL events into engine input, the application hooks, headless runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/DesktopHostBridge.h"
#include "engine/platform/DesktopInput.h"
#include "engine/platform/DesktopLoop.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/ScratchDir.h"

using namespace eng;

namespace {

// These tests drive the desktop host with hand-built SDL events and check what comes out at the
// engine's side. The first half passes events straight to a DesktopInput, steps the shared
// SceneManager and reads what a RecordingLayer in the running scene was given. The second half
// runs a whole DesktopLoop headless around a TestApp, then checks the order of the hooks, the
// frame count and the pixels, or pushes events onto SDL's queue and pumps them by hand. Both
// halves share the one SceneManager, so the fixtures reset it before and after each test.
struct Seen {
    int id;
    TouchPhase phase;
    Vec2 at;
};

class RecordingLayer : public Layer {
  public:
    // Both kinds of input are switched on here, so a test only has to add the layer to a scene.
    RecordingLayer() {
        setTouchEnabled(true);
        setKeyboardEnabled(true);
    }
    // The comma records the touch and still returns true, which claims it so that its moves and
    // its end are expected here too.
    bool onTouchBegan(Touch* t, Event*) override { return add(t, TouchPhase::Began), true; }
    void onTouchMoved(Touch* t, Event*) override { add(t, TouchPhase::Moved); }
    void onTouchEnded(Touch* t, Event*) override { add(t, TouchPhase::Ended); }
    void onKeyReleased(KeyCode key, Event*) override { keys.push_back(key); }

    std::vector<Seen> touches;
    std::vector<KeyCode> keys;

  private:
    // Id and location are stored by value at the moment of the callback, so a Touch that moves
    // later does not alter earlier entries.
    void add(Touch* t, TouchPhase p) { touches.push_back({t->getId(), p, t->getLocation()}); }
};

// Coordinates are window points with y growing downwards. The timestamp stays 0 unless the caller
// sets it, and a `which` of SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not in points. The touch
// device id stays 0, so the event does not pass for one made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class DesktopInputTest : public ::testing::Test {
  protected:
    // One test also calls this by hand for each of its cases, so it has to work repeatedly: it
    // starts from a reset manager and replaces the layer with an empty one.
    void SetUp() override {
        SceneManager::resetShared();
        auto& sm = SceneManager::shared();
        sm.setFrameSize(Size(2048, 1228));  // twice the design size
        auto scene = Scene::create();
        layer_ = make<RecordingLayer>();
        scene->addChild(layer_);
        sm.runWithScene(scene);
        // A frame of zero length goes by before any event is sent, so the scene is in place when
        // input arrives without game time having moved.
        sm.step(0);
    }
    void TearDown() override {
        // The fixture's own reference goes first; otherwise it would keep the layer alive past the
        // reset of the manager it ran under.
        layer_ = nullptr;
        SceneManager::resetShared();
    }
    // The window is 1024 x 614 points over 2048 x 1228 pixels.
    DesktopInput::WindowChange send(const SDL_Event& e) {
        // The result tells of window changes only; touches and keys are read from the layer after
        // a step.
        return input_.handle(e, {1024, 614}, {2048, 1228});
    }

    RefPtr<RecordingLayer> layer_;
    DesktopInput input_{SceneManager::shared()};
};

}  // namespace

TEST_F(DesktopInputTest, MouseIsTouchZeroInDesignCoordinates) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 200;
    move.motion.y = 614;
    send(move);
    send(mouseButton(SDL_MOUSEBUTTONUP, 1024, 0));
    // Touch-made mouse events are left to the finger events.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
    // Input is checked only after this step, which hands the events sent so far to the layer.
    SceneManager::shared().step(0);
    // Four presses, moves and releases went in and three came out: the press marked
    // SDL_TOUCH_MOUSEID left no touch.
    ASSERT_EQ(layer_->touches.size(), 3u);
    EXPECT_EQ(layer_->touches[0].id, 0);
    EXPECT_EQ(layer_->touches[0].phase, TouchPhase::Began);
    // The y axis is flipped: 50 points below the top of a 614-point window is 614 - 50 = 564 in
    // design coordinates. x is unchanged because the window is as many points wide as the design,
    // 1024.
    EXPECT_EQ(layer_->touches[0].at, Vec2(100, 564));
    EXPECT_EQ(layer_->touches[1].at, Vec2(200, 0));
    EXPECT_EQ(layer_->touches[2].phase, TouchPhase::Ended);
    EXPECT_EQ(layer_->touches[2].at, Vec2(1024, 614));
}

TEST_F(DesktopInputTest, FingersAreNumberedAsOnAPhoneFromZero) {
    // Ids follow the lowest free number: 77 takes 0 and 78 takes 1, lifting 77 frees 0, 79 takes
    // it again, and 80 gets 2 because 0 and 1 are both held.
    send(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    send(finger(SDL_FINGERDOWN, 78, 0.25f, 0.0f));
    send(finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
    send(finger(SDL_FINGERDOWN, 79, 1.0f, 1.0f));
    send(finger(SDL_FINGERMOTION, 12345, 0.1f, 0.1f));  // never went down: ignored
    send(finger(SDL_FINGERDOWN, 80, 0.0f, 0.0f));
    SceneManager::shared().step(0);
    ASSERT_EQ(layer_->touches.size(), 5u);
    EXPECT_EQ(layer_->touches[0].id, 0);
    EXPECT_EQ(layer_->touches[0].at, Vec2(512, 307));
    EXPECT_EQ(layer_->touches[1].id, 1);
    // Across, 0.25 * 1024 = 256; a finger at y = 0 is at the top of the window, which is 614 in
    // design coordinates.
    EXPECT_EQ(layer_->touches[1].at, Vec2(256, 614));
    EXPECT_EQ(layer_->touches[2].id, 0);
    EXPECT_EQ(layer_->touches[2].phase, TouchPhase::Ended);
    EXPECT_EQ(layer_->touches[3].id, 0) << "the lowest free id again";
    EXPECT_EQ(layer_->touches[3].at, Vec2(1024, 0));
    EXPECT_EQ(layer_->touches[4].id, 2);
}

TEST_F(DesktopInputTest, AFingerIsNeverAlsoAMouseTouchAndTheMouseIsZeroWithNoFingerDown) {
    // The event is taken by value, so stamping it leaves the caller's copy alone. The times matter
    // because a mouse press is judged by how soon it follows a finger.
    auto at = [](SDL_Event e, Uint32 ms) {
        e.common.timestamp = ms;
        return e;
    };
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<int> began;  // the ids of the touches that began, in order
    };
    SDL_Event copiedFinger = finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    // This id is SDL's mark for a finger event made from the mouse, the counterpart of
    // SDL_TOUCH_MOUSEID.
    copiedFinger.tfinger.touchId = SDL_MOUSE_TOUCHID;
    // In the first case the mouse press comes 10 ms after the finger lifts at 1080 and is dropped
    // as a copy. In the last it comes exactly kMouseCopyMs after the lift and counts, so the limit
    // itself is already outside the window; that mouse holds id 0, and the finger at 3000
    // therefore gets 1.
    const Case cases[] = {
        {"a browser's mouse copy right after the finger",
         {at(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), 1000),
          at(finger(SDL_FINGERUP, 9, 0.5f, 0.5f), 1080),
          at(mouseButton(SDL_MOUSEBUTTONDOWN, 512, 307), 1090),
          at(mouseButton(SDL_MOUSEBUTTONUP, 512, 307), 1095)},
         {0}},
        {"the mouse pressed while a finger rests",
         {at(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), 1000),
          at(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), 2000),
          at(mouseButton(SDL_MOUSEBUTTONUP, 10, 10), 2100)},
         {0}},
        {"SDL's mouse copy of a finger, and its finger copy of the mouse",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID), copiedFinger},
         {}},
        {"the mouse a while after the finger, then a finger while it is held",
         {at(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), 1000),
          at(finger(SDL_FINGERUP, 9, 0.5f, 0.5f), 1080),
          at(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), 1080 + DesktopInput::kMouseCopyMs),
          at(finger(SDL_FINGERDOWN, 10, 0.5f, 0.5f), 3000)},
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Each case gets its own DesktopInput, so held ids and the time of the last finger do not
        // leak from one case into the next.
        DesktopInput input(SceneManager::shared());
        for (const SDL_Event& e : c.events) input.handle(e, {1024, 614}, {2048, 1228});
        SceneManager::shared().step(0);
        std::vector<int> began;
        for (const Seen& s : layer_->touches)
            if (s.phase == TouchPhase::Began) began.push_back(s.id);
        EXPECT_EQ(began, c.began);
    }
}

TEST_F(DesktopInputTest, EscapeAndBackspaceArriveAsBackKeysOncePerPress) {
    // The layer records releases only, so the two key-downs add nothing. Of the four releases the
    // one flagged as a repeat is dropped, which leaves Back, Back and A.
    send(key(SDL_KEYDOWN, SDLK_ESCAPE));
    send(key(SDL_KEYDOWN, SDLK_ESCAPE, true));
    send(key(SDL_KEYUP, SDLK_ESCAPE));
    send(key(SDL_KEYUP, SDLK_BACKSPACE, true));
    send(key(SDL_KEYUP, SDLK_BACKSPACE));
    send(key(SDL_KEYUP, SDLK_a));
    SceneManager::shared().step(0);
    ASSERT_EQ(layer_->keys.size(), 3u);
    EXPECT_EQ(layer_->keys[0], KeyCode::Back);
    EXPECT_EQ(layer_->keys[1], KeyCode::Back);
    EXPECT_EQ(layer_->keys[2], KeyCode::A);
}

TEST_F(DesktopInputTest, WindowEventsBecomeLifecycleChanges) {
    using W = DesktopInput::WindowChange;
    // Losing focus and being minimized give the same answer even in a row: the input side reports
    // each event as it comes, and folding a pair into one hook call is left to the loop.
    EXPECT_EQ(send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), W::Background);
    EXPECT_EQ(send(windowEvent(SDL_WINDOWEVENT_MINIMIZED)), W::Background);
    EXPECT_EQ(send(windowEvent(SDL_WINDOWEVENT_RESTORED)), W::Foreground);
    EXPECT_EQ(send(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)), W::Foreground);
    EXPECT_EQ(send(windowEvent(SDL_WINDOWEVENT_CLOSE)), W::Close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(send(quit), W::Close);
    EXPECT_EQ(send(windowEvent(SDL_WINDOWEVENT_MOVED)), W::None);
}

namespace {

// Each hook writes its name into `calls`, so a test can compare the whole sequence and not just
// whether a hook ran.
class TestApp : public Application {
  public:
    void initContextAttributes() override {
        calls.push_back("attributes");
        ContextAttributes a;
        a.multisamplingCount = 0;
        setContextAttributes(a);
    }
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        // This is read before openView, so it tells whether a view existed already and not whether
        // opening one worked.
        hadView = hasView();
        viewOpened = openView("Test Game");
        language = getCurrentLanguage();
        auto& sm = SceneManager::shared();
        // The interval fixes how much game time a frame is worth; the timed run counts its frames
        // by it.
        sm.setAnimationInterval(1.0 / 60);
        auto scene = Scene::create();
        // A single plain layer gives the frame one quad and a known colour, which the pixel checks
        // look for at (10, 10).
        scene->addChild(ColorLayer::create({200, 30, 60, 255}));
        sm.runWithScene(scene);
        // The scene is already handed over when this is false, so a failed launch shows that the
        // loop stops in spite of having something to run.
        return launchResult;
    }
    void applicationDidEnterBackground() override {
        calls.push_back("background");
        SceneManager::shared().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        calls.push_back("foreground");
        SceneManager::shared().startAnimation();
    }

    std::vector<std::string> calls;
    bool viewOpened = false;
    bool hadView = false;
    bool launchResult = true;
    LanguageType language = LanguageType::Other;
};

class DesktopLoopTest : public ::testing::Test {
  protected:
    void SetUp() override { SceneManager::resetShared(); }
    void TearDown() override { SceneManager::resetShared(); }
    // A count of 0 sets no frame limit. The locale is fixed so that the language the app sees does
    // not depend on the machine running the test.
    DesktopOptions headless(long frames) {
        DesktopOptions o;
        o.headless = true;
        o.fast = true;
        o.maxFrames = frames;
        o.locale = "ko_KR.UTF-8";
        return o;
    }
};

}  // namespace

TEST_F(DesktopLoopTest, HeadlessRunLaunchesStepsAndSavesTheLastFrame) {
    TestApp app;
    auto options = headless(5);
    const testsupport::ScratchDir dir("desktop-loop");
    // A fast run draws just the frames that are kept; asking for a screenshot is what gets the
    // last one drawn, and so gives the pixel check below its colour.
    options.screenshotPath = dir / "shot.png";
    {
        // The pixel is read inside this block because the renderer is reached through the loop.
        // The hooks, the frame count and the saved file are checked after the loop is gone.
        DesktopLoop loop(app, options);
        EXPECT_EQ(loop.run(), 0);
        EXPECT_EQ(loop.renderer()->readPixel(10, 10), Color4B(200, 30, 60, 255));
    }
    EXPECT_EQ(app.calls, (std::vector<std::string>{"attributes", "launch"}));
    EXPECT_TRUE(app.viewOpened);
    EXPECT_TRUE(app.hadView);  // headless: the offscreen surface exists before launch
    EXPECT_EQ(app.language, LanguageType::Korean);
    EXPECT_EQ(SceneManager::shared().getTotalFrames(), 5u);
    EXPECT_TRUE(std::filesystem::exists(options.screenshotPath));
}

TEST_F(DesktopLoopTest, FastHeadlessRunsDrawOnlyTheFramesKeptUnlessToldToDrawEveryOne) {
    TestApp app;
    {
        DesktopLoop loop(app, headless(5));
        EXPECT_EQ(loop.run(), 0);
        EXPECT_EQ(SceneManager::shared().getTotalFrames(), 5u);
        // Every frame was visited and counted, none rasterised: the surface is as created.
        EXPECT_EQ(loop.renderer()->lastFrameStats().quads, 1);
        EXPECT_EQ(loop.renderer()->readPixel(10, 10), Color4B(0, 0, 0, 0));
        // A frame asked for is drawn.
        loop.renderer()->captureNextFrame();
        SceneManager::shared().step(1.0f / 60);
        EXPECT_EQ(loop.renderer()->readPixel(10, 10), Color4B(200, 30, 60, 255));
    }
    // The first loop has been destroyed by now; the reset gives the second run a frame count and a
    // scene of its own.
    SceneManager::resetShared();
    auto options = headless(5);
    options.drawEveryFrame = true;
    DesktopLoop loop(app, options);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(loop.renderer()->readPixel(10, 10), Color4B(200, 30, 60, 255));
}

TEST_F(DesktopLoopTest, FailedLaunchEndsTheRun) {
    TestApp app;
    app.launchResult = false;
    DesktopLoop loop(app, headless(5));
    EXPECT_EQ(loop.run(), 1);
    // No frame is stepped after a refused launch, although five were allowed.
    EXPECT_EQ(SceneManager::shared().getTotalFrames(), 0u);
}

TEST_F(DesktopLoopTest, RunStopsWhenTheGameEndsOrTheGameTimeIsUp) {
    TestApp app;
    auto options = headless(0);
    options.runSeconds = 0.5;
    DesktopLoop timed(app, options);
    EXPECT_EQ(timed.run(), 0);
    // Half a second of game time at 1/60 s a frame is 0.5 * 60 = 30 frames.
    EXPECT_EQ(SceneManager::shared().getTotalFrames(), 30u);
}

TEST_F(DesktopLoopTest, FocusLossAndReturnCallTheHooksOnceEach) {
    TestApp app;
    // One frame is enough to get through the launch; after that the test pumps events itself and
    // can look at the state between them.
    DesktopLoop loop(app, headless(1));
    ASSERT_EQ(loop.run(), 0);
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        SDL_Event e = windowEvent(what);
        // SDL copies the event into its queue, so the local variable may go out of scope before
        // the pump.
        SDL_PushEvent(&e);
    }
    // True means carry on; the quit event at the end is what turns the answer to false.
    EXPECT_TRUE(loop.pumpEvents());
    EXPECT_TRUE(loop.isInBackground());
    EXPECT_FALSE(SceneManager::shared().isAnimating());
    for (Uint8 what : {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SDL_Event e = windowEvent(what);
        SDL_PushEvent(&e);
    }
    EXPECT_TRUE(loop.pumpEvents());
    EXPECT_FALSE(loop.isInBackground());
    // Four window events brought two hooks: the second of each pair found the loop already in the
    // state it asks for.
    EXPECT_EQ(app.calls,
              (std::vector<std::string>{"attributes", "launch", "background", "foreground"}));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(loop.pumpEvents());
}

// What the game does around a page: waits paused for the foreground hook.
class PagingApp : public TestApp {
  public:
    void applicationWillEnterForeground() override {
        // The base hook comes first to log the call and restart the animation; resuming then lifts
        // the pause that the test set when the page opened.
        TestApp::applicationWillEnterForeground();
        SceneManager::shared().resume();
    }
};

TEST_F(DesktopLoopTest, APageThatLeftTheWindowFocusedEndsWithTheNextPressOnce) {
    using Events = std::vector<SDL_Event>;
    const SDL_Event focusLost = windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    const SDL_Event focusGained = windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    const SDL_Event click = mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // A fresh press counts as the return from a page, while motion, a key release and a repeated
    // key-down do not. When the window itself loses and regains focus, that return uses up the one
    // hook, so the click after it brings no second one. The touch column is false for the key
    // cases because the layer logs keys apart from touches.
    const struct {
        const char* what;
        bool pageOpens;
        Events events;
        int returns;  // foreground hooks (and host resumes) the events bring
        bool touchReachesTheGame;
    } cases[] = {
        {"a click", true, {click}, 1, true},
        {"a finger", true, {finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f)}, 1, true},
        {"a key", true, {key(SDL_KEYDOWN, SDLK_SPACE)}, 1, false},
        {"only one return for many presses",
         true,
         {click, mouseButton(SDL_MOUSEBUTTONUP, 100, 50), click, key(SDL_KEYDOWN, SDLK_a)},
         1,
         true},
        {"no press yet",
         true,
         {motion, key(SDL_KEYUP, SDLK_a), key(SDL_KEYDOWN, SDLK_a, true)},
         0,
         false},
        {"the browser took the focus and gave it back",
         true,
         {focusLost, focusGained, click},
         1,
         true},
        {"no page opened", false, {click}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneManager::resetShared();
        PagingApp app;
        DesktopLoop loop(app, headless(1));
        ASSERT_EQ(loop.run(), 0);
        auto layer = make<RecordingLayer>();
        // The layer can be added only after the run, since the launch inside it is what sets the
        // running scene.
        SceneManager::shared().getRunningScene()->addChild(layer);
        auto bridge = std::make_unique<DesktopHostBridge>();
        // `true` is the Unix command that does nothing and succeeds, so a page seems to open
        // without a browser; the path that does not exist makes opening fail.
        bridge->setOpenerProgram(c.pageOpens ? "true" : "/nonexistent/opener");
        int resumes = 0;
        bridge->setResumeHandler([&resumes] { ++resumes; });
        // The reference is taken before the move, which leaves `bridge` empty. It is good until
        // the shared bridge is replaced at the end of the case.
        DesktopHostBridge& host = *bridge;
        HostBridge::setShared(std::move(bridge));

        EXPECT_EQ(host.moveAppStore("com.example.other"), c.pageOpens);
        if (c.pageOpens) SceneManager::shared().pause();
        // The launch entries are cleared so that the count below sees just the hooks the events
        // cause.
        app.calls.clear();
        for (SDL_Event e : c.events) SDL_PushEvent(&e);
        EXPECT_TRUE(loop.pumpEvents());
        SceneManager::shared().step(0);  // delivers the input and the resume
        EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "foreground"), c.returns);
        EXPECT_EQ(resumes, c.returns);
        // The game stays paused only where a page opened and no press has brought it back.
        EXPECT_EQ(SceneManager::shared().isPaused(), c.pageOpens && c.returns == 0);
        EXPECT_EQ(!layer->touches.empty(), c.touchReachesTheGame) << "the press goes on";
        // The resume handler holds a reference to `resumes`, so the bridge is taken down before
        // that variable leaves scope.
        HostBridge::setShared(nullptr);
    }
}

TEST(Application, DeviceLanguageComesFromTheLocale) {
    // The language part alone decides: `ko` and `ko_KR.UTF-8` agree. An empty locale and the plain
    // `C` locale fall back to English, but a real language outside the known ones, such as
    // `pt_BR`, gives Other.
    struct {
        const char* locale;
        LanguageType language;
    } cases[] = {{"ko_KR.UTF-8", LanguageType::Korean},
                 {"ko", LanguageType::Korean},
                 {"en_US.UTF-8", LanguageType::English},
                 {"C", LanguageType::English},
                 {"", LanguageType::English},
                 {"ja_JP", LanguageType::Japanese},
                 {"pt_BR", LanguageType::Other}};
    for (const auto& c : cases) EXPECT_EQ(languageFromLocale(c.locale), c.language) << c.locale;
}
