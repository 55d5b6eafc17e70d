// The start-up scenes drawn offscreen: the splash out of black, the consent panel in both
// languages (untouched and with a row ticked), and the selection with its four buses.
// Each picture is saved under the build tree (screenshots/startup_*.png) for a person to
// look at; the checks read back pixels where the layout puts something that must show.
#include <filesystem>

#include "BusTable.h"
#include "GameTestFixture.h"
#include "LogoScene.h"
#include "PrivacyPopupScene.h"
#include "SelectCharacterScene.h"
#include "engine/media/TextureCache.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/skeleton/SkeletonNode.h"

namespace game::test {
namespace {

// Gives each test a real offscreen renderer, so that after a step the frame can be saved and its
// pixels read back. The tests mostly compare a pixel with an earlier one of the same spot, and so
// need not know the exact colours of the art.
class StartupPictures : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        hostBridge->setNetworkConnected(false);
        eng::SdlRendererOptions options;
        options.offscreen = true;
        renderer = eng::SdlRenderer::create(options);
        // A fatal failure here skips the test body, but TearDown still runs and copes with a null
        // renderer.
        ASSERT_NE(renderer, nullptr);
        // The scene manager draws with this renderer and the cache makes textures with it. Both
        // get a plain pointer; the fixture owns the renderer and must outlast their use of it.
        eng::SceneManager::shared().setRenderer(renderer.get());
        eng::TextureCache::shared().setRenderer(renderer.get());
        std::filesystem::create_directories(dir());
    }
    void TearDown() override {
        GameTest::TearDown();  // textures go before their renderer
        // The manager lets go of its pointer before the renderer is destroyed on the next line.
        eng::SceneManager::shared().setRenderer(nullptr);
        renderer.reset();
    }
    static std::string dir() { return std::string(BUSRIDE_BINARY_DIR) + "/screenshots/"; }
    void save(const std::string& name) {
        // A frame is drawn first, so the picture, and any pixel read after it, shows the state
        // left by the latest tap or change.
        harness.step();
        EXPECT_TRUE(renderer->saveScreenshot(dir() + name + ".png")) << name;
    }
    // A pixel in design points (y up) of the last frame.
    eng::Color4B pixel(eng::Vec2 at) {
        // Rows are counted from the top and design points from the bottom of a 614-point-high
        // screen: y = 500 is read from row 114.
        return renderer->readPixel(static_cast<int>(at.x), static_cast<int>(614 - at.y));
    }
    // Runs from 0 for black to 765 for white and leaves alpha out.
    static int brightness(eng::Color4B c) { return c.r + c.g + c.b; }
    template <class T>
    T* layer() {
        auto* scene = harness.runningScene();
        // Only the scene's first child is looked at; an empty scene or a first child of another
        // type gives null.
        return scene && !scene->getChildren().empty()
                   ? dynamic_cast<T*>(scene->getChildren().front().get())
                   : nullptr;
    }

    std::unique_ptr<eng::SdlRenderer> renderer;
};

TEST_F(StartupPictures, SplashComesOutOfBlack) {
    harness.run(LogoScene::createScene());
    harness.step();
    const eng::Vec2 probes[] = {{512, 307}, {100, 100}, {900, 500}};
    for (eng::Vec2 p : probes) EXPECT_LT(brightness(pixel(p)), 10) << "covered at first";
    harness.advance(2.0);
    save("startup_splash");
    int lit = 0;
    // Two lit points of three are enough, so one may fall on a dark part of the picture.
    for (eng::Vec2 p : probes) lit += brightness(pixel(p)) > 60 ? 1 : 0;
    EXPECT_GE(lit, 2) << "the splash picture shows once the cover has faded";
}

TEST_F(StartupPictures, ConsentPanelInBothLanguagesShowsItsTickWhenARowIsTicked) {
    for (int korean : {1, 0}) {
        SCOPED_TRACE(korean);
        // The language is stored before the scene is made, so the panel is built in it.
        settings().setIntegerForKey("is_korean", korean);
        harness.run(PrivacyPopupScene::createScene());
        auto* consent = layer<PrivacyPopupScene>();
        ASSERT_NE(consent, nullptr);
        eng::Node* panel = consent->getChildByTag(PrivacyPopupScene::kPanelTag);
        const float h = panel->getContentSize().height;
        // Places on the panel are measured down from its top edge, hence h minus a distance, and
        // then turned into screen points for the probe.
        const eng::Vec2 tick = panel->convertToWorldSpace({98, h - 165});
        const eng::Vec2 otherTick = panel->convertToWorldSpace({98, h - 253});
        const std::string language = korean ? "ko" : "en";
        save("startup_consent_" + language);
        // The empty box is the reference for this language; the tick is detected as any change
        // from it.
        const eng::Color4B emptyBox = pixel(tick);
        EXPECT_EQ(pixel(otherTick), emptyBox) << "both boxes start empty";

        ASSERT_TRUE(
            harness.tapNode(consent->getMenu()->getChildByTag(PrivacyPopupScene::kTermsRowTag)));
        save("startup_consent_" + language + "_ticked");
        EXPECT_NE(pixel(tick), emptyBox) << "the tick mark shows";
        // Ticking the terms row must leave the other row's box as it was.
        EXPECT_EQ(pixel(otherTick), emptyBox);

        // Both ticked: the accept button turns to its "on" picture (probed off its label).
        const eng::Vec2 button =
            panel->convertToWorldSpace({panel->getContentSize().width / 2 - 80, h - 351});
        // Read from the frame saved with a single row ticked, so the change seen later comes from
        // ticking the second.
        const eng::Color4B off = pixel(button);
        ASSERT_TRUE(
            harness.tapNode(consent->getMenu()->getChildByTag(PrivacyPopupScene::kPrivacyRowTag)));
        save("startup_consent_" + language + "_both");
        EXPECT_NE(pixel(button), off);
    }
}

TEST_F(StartupPictures, SelectionShowsFourBusesOverTheBackground) {
    harness.run(SelectCharacterScene::createScene());
    auto* selection = layer<SelectCharacterScene>();
    ASSERT_NE(selection, nullptr);
    harness.advance(0.5);
    save("startup_selection");
    std::vector<eng::Color4B> withBuses;
    std::vector<eng::Vec2> centres;
    for (int i = 0; i < BusTable::count(); ++i) {
        // The buses' tags run from 0 to the count less one, so the index serves as the tag here
        // and as the place in both lists.
        const eng::Rect box = selection->getBusLayer()->getChildByTag(i)->getBoundingBox();
        centres.push_back({box.midX(), box.midY()});
        withBuses.push_back(pixel(centres.back()));
    }
    // With the buses hidden, the same points show what lies behind them. A point that does not
    // change had no bus drawn on it.
    selection->getBusLayer()->setVisible(false);
    harness.step();
    for (int i = 0; i < BusTable::count(); ++i)
        EXPECT_NE(pixel(centres[i]), withBuses[i]) << "bus " << i << " is drawn where it is hit";

    selection->getBusLayer()->setVisible(true);
    // Taps the middle of the bus with tag 1, once the buses are visible again.
    harness.tap(centres[1]);
    harness.advance(0.5);
    save("startup_selection_chosen");
    // Together with the 0.5 s above, this is about 1.95 s after the tap.
    harness.advance(1.45);  // grown, just before the fade starts
    save("startup_selection_leaving");
}

}  // namespace
}  // namespace game::test
