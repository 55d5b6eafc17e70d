/*
 * Launches the app against a fake host and checks what a start, a trip to the background and a
 * resized frame leave behind: the stored language, a cleaned data folder, the view, the frame
 * interval, the first scene and the sounds. The fixture hands the app its host and a first-scene
 * factory, then the tests start it through one launch helper, apart from the picture check, which
 * just walks the assets. Results are read from the shared settings, the harness's scene manager
 * and the audio engines, so the launch has to come before the checks.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "GameTestFixture.h"
#include "engine/media/Files.h"
#include "engine/media/ImageDecoding.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TransitionFade.h"

namespace game::test {
namespace {

class FakeHost : public eng::ApplicationHost {
  public:
    // Keeps the titles asked for, so a test can check the name of the view and also that no view
    // was opened, when the list stays empty.
    bool openView(const std::string& title) override {
        titles.push_back(title);
        return true;
    }
    eng::LanguageType currentLanguage() const override { return language; }

    eng::LanguageType language = eng::LanguageType::English;
    std::vector<std::string> titles;
};

class GameAppTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        app.setHost(&host);
        // The factory belongs to the class, not to app, and captures this fixture, so it is set
        // again for every test. The raw pointer is kept just to compare with the running scene;
        // the returned reference carries the ownership.
        GameApp::setFirstSceneFactory([this] {
            auto scene = eng::Scene::create();
            firstScene = scene.get();
            return scene;
        });
    }
    // A later start of the same installation: the stored settings stay.
    void launchOn(eng::LanguageType language) {
        host.language = language;
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // a failed launch still run.
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }

    // Declared before app, so it is destroyed after it: app has been given its address.
    FakeHost host;
    GameApp app;
    eng::Scene* firstScene = nullptr;
};

TEST_F(GameAppTest, FirstStartDecidesTheLanguageFromTheDevice) {
    const struct {
        eng::LanguageType device;
        int stored;
    } cases[] = {{eng::LanguageType::Korean, 1},
                 {eng::LanguageType::English, 0},
                 {eng::LanguageType::Japanese, 0},
                 {eng::LanguageType::Other, 0}};
    for (const auto& c : cases) {
        // Makes every case a first start. Without it the 1 stored by the Korean case would survive
        // into the English one, as the next test shows.
        settings().deleteValueForKey("is_korean");
        launchOn(c.device);
        // The default of -1 tells a language that was not stored from a stored 0.
        EXPECT_EQ(settings().getIntegerForKey("is_korean", -1), c.stored);
    }
}

TEST_F(GameAppTest, StoredLanguageIsNeverChangedByTheDevice) {
    launchOn(eng::LanguageType::Korean);
    launchOn(eng::LanguageType::English);
    EXPECT_EQ(settings().getIntegerForKey("is_korean", -1), 1);

    // The other direction: a stored 0 has to withstand a Korean device, just as the stored 1
    // withstood an English one.
    settings().setIntegerForKey("is_korean", 0);
    launchOn(eng::LanguageType::Korean);
    EXPECT_EQ(settings().getIntegerForKey("is_korean", -1), 0);
}

// A run killed while it wrote leaves part files in the data folder; the next launch removes
// them before anything of its own is written, and keeps everything else.
TEST_F(GameAppTest, LaunchRemovesThePartFilesAKilledRunLeft) {
    namespace fs = std::filesystem;
    const fs::path data = writableDir();
    fs::create_directories(data / "ssl.tmp.77.0");
    // The first name differs from the finished picture only by its suffix, and the third puts a
    // file inside the directory, so removing that one takes more than deleting an empty folder.
    for (const char* name : {"event_1.png.tmp.77.3", "event_1.png", "ssl.tmp.77.0/0"})
        std::ofstream(data / name) << "bytes";
    launchOn(eng::LanguageType::English);
    EXPECT_FALSE(fs::exists(data / "event_1.png.tmp.77.3"));
    EXPECT_FALSE(fs::exists(data / "ssl.tmp.77.0"));
    EXPECT_TRUE(fs::exists(data / "event_1.png"));
}

// The game's own pictures are refused past GameApp::kAssetImageLimit: every one of them fits.
TEST_F(GameAppTest, EveryPictureOfTheGameFitsItsImageLimit) {
    namespace fs = std::filesystem;
    std::size_t pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
        const std::string name = entry.path().string();
        if (name.find("/_contact/") != std::string::npos) continue;  // review sheets only
        const std::string ext = entry.path().extension().string();
        if (ext != ".png" && ext != ".jpg") continue;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(eng::Files::shared().getContents(name, bytes));
        // Filled in by the check below, so that a failure can name the picture's size.
        int w = 0, h = 0;
        EXPECT_TRUE(eng::fitsImageLimit(bytes, GameApp::kAssetImageLimit, w, h))
            << name << " " << w << "x" << h;
        ++pictures;
    }
    // A walk that found no pictures would pass the loop without checking anything.
    EXPECT_GT(pictures, 100u);
}

TEST_F(GameAppTest, LaunchSetsUpTheViewFrameAndFirstScene) {
    app.initContextAttributes();
    const auto& a = eng::Application::getContextAttributes();
    EXPECT_EQ(std::vector<int>(
                  {a.red, a.green, a.blue, a.alpha, a.depth, a.stencil, a.multisamplingCount}),
              std::vector<int>({8, 8, 8, 8, 24, 8, 0}));

    auto& sceneManager = harness.manager();
    // With no renderer the launch has to ask the host for a view; the next test keeps the
    // harness's renderer and expects no title.
    sceneManager.setRenderer(nullptr);
    // Switched on first, so that the launch is seen to switch it off.
    sceneManager.setDisplayStats(true);
    launchOn(eng::LanguageType::English);
    EXPECT_EQ(host.titles, std::vector<std::string>{"Bus Ride"});
    EXPECT_FALSE(sceneManager.isDisplayStats());
    // The expected value is a float widened to double. The double 1.0 / 60 differs from it in the
    // later digits and would fail this exact comparison.
    EXPECT_EQ(sceneManager.getAnimationInterval(), double(0.016666668f));

    harness.step();
    ASSERT_NE(firstScene, nullptr);
    EXPECT_EQ(sceneManager.getRunningScene(), firstScene) << "no transition";
}

TEST_F(GameAppTest, ViewThatExistsIsNotMadeAgain) {
    launchOn(eng::LanguageType::English);  // the harness's renderer is the view
    EXPECT_TRUE(host.titles.empty());
}

TEST_F(GameAppTest, DesignAreaIsStretchedOverTheFrameInXAndY) {
    auto& sceneManager = harness.manager();
    launchOn(eng::LanguageType::English);
    sceneManager.setFrameSize({2048, 1536});
    EXPECT_EQ(sceneManager.getWinSize().width, 1024);
    EXPECT_EQ(sceneManager.getWinSize().height, 614);
    EXPECT_FLOAT_EQ(sceneManager.getScaleX(), 2.0f);
    // 1536 / 614 is about 2.5016, hence the tolerance; across, 2048 / 1024 is exactly 2.
    EXPECT_NEAR(sceneManager.getScaleY(), 2.50f, 0.005f);
    // The frame's corners are the design area's corners: no border, nothing cropped.
    const eng::Vec2 topLeft = sceneManager.convertFrameToDesign({0, 0});
    // Frame y runs downwards and design y upwards, so the frame's (0, 0) becomes (0, 614) and its
    // far corner (1024, 0).
    const eng::Vec2 bottomRight = sceneManager.convertFrameToDesign({2048, 1536});
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 614, 1e-3);
    EXPECT_NEAR(bottomRight.x, 1024, 1e-3);
    EXPECT_NEAR(bottomRight.y, 0, 1e-3);
}

TEST_F(GameAppTest, BackgroundPausesEverySoundWhereItStoodAndForegroundResumesIt) {
    auto& sceneManager = harness.manager();
    launchOn(eng::LanguageType::English);
    harness.step();
    auto& music = eng::MusicEngine::shared();
    auto& audio = eng::AudioEngine::shared();
    music.playBackgroundMusic("sound/play_job.mp3", true);
    const unsigned effect = music.playEffect("sound/kr/narr_game1_mugo_1.mp3");
    const int voice = audio.play2d("sound/kr/narr_op_mugo.mp3");
    harness.advance(1.0);

    app.applicationDidEnterBackground();
    EXPECT_TRUE(sceneManager.isPaused());
    EXPECT_FALSE(sceneManager.isAnimating());
    EXPECT_EQ(music.getEffectState(effect), eng::PlaybackState::Paused);
    EXPECT_EQ(audio.getState(voice), eng::PlaybackState::Paused);
    EXPECT_FALSE(music.isBackgroundMusicPlaying());
    harness.advance(5.0);  // behind the home screen

    app.applicationWillEnterForeground();
    EXPECT_FALSE(sceneManager.isPaused());
    EXPECT_TRUE(sceneManager.isAnimating());
    harness.advance(0.5);
    EXPECT_TRUE(music.isBackgroundMusicPlaying());
    EXPECT_EQ(music.getEffectState(effect), eng::PlaybackState::Playing);
    ASSERT_TRUE(audio.isPlaying(voice));
    ASSERT_TRUE(backend->musicPosition().has_value());
    // One second before the pause and half a second after it make 1.5. A sound started afresh
    // would stand at 0.5, and one that ran on in the background at 6.5.
    EXPECT_NEAR(*backend->musicPosition(), 1.5, 0.05);
    // The effect and the voice started together, so whichever of them is last in the list should
    // stand at the same 1.5 seconds.
    const auto voicePosition = backend->position(backend->playingVoices().back());
    ASSERT_TRUE(voicePosition.has_value());
    EXPECT_NEAR(*voicePosition, 1.5, 0.05);
}

}  // namespace
}  // namespace game::test
