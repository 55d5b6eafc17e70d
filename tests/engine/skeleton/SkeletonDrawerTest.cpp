/*
 * Draws one skeleton into a renderer that records calls instead of drawing, then reads the batches
 * back. The six slots are arranged so that texture, blend mode, transparency and an inactive bone
 * all affect the outcome. Neighbouring slots that share a texture and blend mode are expected in
 * one drawQuads call with four vertices per quad. Colours and corners are then checked on single
 * vertices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/skeleton/SkeletonDrawer.h"
#include "tests/engine/skeleton/SkeletonFixture.h"

namespace {

// Keeps every drawQuads call as it came.
class CallRecorder : public eng::Renderer {
  public:
    struct Call {
        eng::Texture* texture;
        int quads;
        eng::BlendMode blend;
        std::vector<eng::Vertex> vertices;
    };
    eng::Size outputSize() const override { return {100, 100}; }
    void beginFrame(eng::Color4B) override {}
    void drawQuads(eng::Texture* t, const eng::Vertex* v, int n, eng::BlendMode b) override {
        // v is a plain pointer that need not stay valid after the call returns, so the vertices
        // are copied. n counts quads, hence 4 * n.
        calls.push_back({t, n, b, std::vector<eng::Vertex>(v, v + 4 * n)});
    }
    void endFrame() override {}
    // Keeps the size and ignores the pixel data.
    eng::RefPtr<eng::Texture> createTexture(int w, int h, const void*) override {
        return eng::make<eng::Texture>(w, h);
    }
    bool saveScreenshot(const std::string&) override { return false; }
    eng::Color4B readPixel(int, int) override { return {}; }

    std::vector<Call> calls;
};

const char* kTwoPages =
    "a.png\nsize: 8,8\nred\n  xy: 0, 0\n  size: 4, 4\n\n"
    "b.png\nsize: 8,8\nblue\n  xy: 0, 0\n  size: 4, 4\n";

}  // namespace

TEST(SkeletonDrawer, BatchesRunsOfOneTextureAndBlendInDrawOrder) {
    // s1 and s2 share page a and the default blend, so they form the first call. glow changes the
    // blend and starts a second, and s3 moves to page b. clear has alpha 0, and off hangs on a
    // bone marked "skin" that no skin lists, so neither yields a quad.
    auto data = skeltest::parse(
        R"({"bones": [{"name": "root"}, {"name": "hidden", "parent": "root", "skin": true}],
          "slots": [{"name": "s1", "bone": "root", "attachment": "red"},
                    {"name": "s2", "bone": "root", "attachment": "red", "color": "ff000080"},
                    {"name": "glow", "bone": "root", "attachment": "red", "blend": "additive"},
                    {"name": "clear", "bone": "root", "attachment": "blue", "color": "ffffff00"},
                    {"name": "off", "bone": "hidden", "attachment": "blue"},
                    {"name": "s3", "bone": "root", "attachment": "blue"}],
          "skins": [{"name": "default", "attachments": {
            "s1": {"red": {"width": 4, "height": 4}}, "s2": {"red": {"width": 4, "height": 4}},
            "glow": {"red": {"width": 4, "height": 4}}, "clear": {"blue": {"width": 4, "height": 4}},
            "off": {"blue": {"width": 4, "height": 4}}, "s3": {"blue": {"width": 4, "height": 4}}}}]})",
        kTwoPages);
    ASSERT_TRUE(data);
    eng::Skeleton sk(data);
    sk.color = {1, 1, 1, 0.5f};
    CallRecorder r;
    eng::SkeletonDrawer drawer;
    drawer.draw(sk, r, eng::Affine::translation(10, 20), {0.5f, 1, 1, 1});

    eng::Texture* a = data->atlas->pages()[0]->texture.get();
    eng::Texture* b = data->atlas->pages()[1]->texture.get();
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].texture, a);
    EXPECT_EQ(r.calls[0].quads, 2);
    EXPECT_EQ(r.calls[0].blend, eng::BlendMode::Alpha);
    EXPECT_EQ(r.calls[1].texture, a);
    EXPECT_EQ(r.calls[1].blend, eng::BlendMode::Additive);
    EXPECT_EQ(r.calls[2].texture, b);  // the transparent slot and the inactive bone are skipped
    EXPECT_EQ(r.calls[2].quads, 1);
    // Colour: skeleton x slot x tint per channel.
    EXPECT_EQ(r.calls[0].vertices[0].color, eng::Color4B(128, 255, 255, 128));
    // Vertex 4 opens the second quad, slot s2: red is 1 x 1 x 0.5, giving 128, and alpha is 0.5 x
    // 128/255 x 1, giving 64. In the first quad green stays 255 at alpha 128, so colours are not
    // multiplied by alpha.
    EXPECT_EQ(r.calls[0].vertices[4].color, eng::Color4B(128, 0, 0, 64));
    // Corners top-left, top-right, bottom-right, bottom-left, through toPixels.
    const auto& v = r.calls[2].vertices;
    // The 4 x 4 picture is centred on the root, so its top-left corner is (-2, 2), which the
    // translation by (10, 20) moves to (8, 22). The top has the larger y because this transform
    // does not flip the axis.
    EXPECT_FLOAT_EQ(v[0].x, 8);
    EXPECT_FLOAT_EQ(v[0].y, 22);
    EXPECT_FLOAT_EQ(v[1].x, 12);
    EXPECT_FLOAT_EQ(v[2].y, 18);
    EXPECT_FLOAT_EQ(v[3].x, 8);
    EXPECT_FLOAT_EQ(v[3].v, 4 / 64.f);  // the fixture pages are 64 x 64 pictures
    EXPECT_FLOAT_EQ(v[1].u, 4 / 64.f);
}
