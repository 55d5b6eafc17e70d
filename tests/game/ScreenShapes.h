// Frames of the running scene at one window shape, checked two ways: drawn through the
// rectangle and tile copies against SDL's triangle fill (the frame must be the same up to
// rounding, the tolerance of the screenshot tests), and kept in proportion against
// stretched (the same picture at two scales: compared over a coarse grid of design cells,
// which a frame of misread memory cannot match). Each kept frame is saved under
// <build>/screenshots/shapes/<W>x<H>/ for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/StringFormat.h"
#include "engine/media/TextureCache.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/Harness.h"

namespace game::test {

inline const eng::Size kWindowShapes[] = {{1024, 614}, {1480, 614},  {844, 390}, {1024, 768},
                                          {1366, 768}, {2560, 1440}, {614, 1024}};

inline std::string shapeName(const testing::TestParamInfo<eng::Size>& info) {
    return eng::format("%dx%d", int(info.param.width), int(info.param.height));
}

class ShapeFrames {
  public:
    ShapeFrames(eng::Harness& harness, eng::Size shape) : harness_(harness), shape_(shape) {
        eng::SdlRendererOptions options;
        options.offscreen = true;
        options.width = int(shape.width);
        options.height = int(shape.height);
        renderer_ = eng::SdlRenderer::create(options);
        if (!renderer_) return;
        // Pictures load as real textures; frames are drawn for real only when checked.
        eng::TextureCache::shared().setRenderer(renderer_.get());
        harness.manager().setFrameSize(shape);
        folder_ = std::string(BUSRIDE_BINARY_DIR) +
                  eng::format("/screenshots/shapes/%dx%d/", int(shape.width), int(shape.height));
        std::filesystem::create_directories(folder_);
    }
    // Before the harness's own tear-down: textures go before their renderer.
    void release() {
        eng::TextureCache::shared().removeAllTextures();
        eng::TextureCache::shared().setRenderer(nullptr);
    }
    bool ready() const { return renderer_ != nullptr; }

    void check(const std::string& name) {
        SCOPED_TRACE(name);
        auto& sm = harness_.manager();
        eng::Renderer* stepping = sm.getRenderer();
        sm.setRenderer(renderer_.get());
        sm.setResolutionPolicy(eng::ResolutionPolicy::Keep);
        const std::vector<eng::Color4B> kept = draw(true, true);
        const eng::Rect keptArea = sm.designViewport(shape_);
        EXPECT_TRUE(renderer_->saveScreenshot(folder_ + name + ".png"));
        const std::vector<eng::Color4B> copied = draw(true, false);
        const std::vector<eng::Color4B> filled = draw(false, false);
        // Drawn smaller than designed, outlines lie closer together: as many more of the
        // frame's pixels are outline pixels.
        expectSameUpToRounding(copied, filled, std::max(1.0f, 1024 / keptArea.size.width));
        sm.setResolutionPolicy(eng::ResolutionPolicy::ExactFit);
        const std::vector<eng::Color4B> stretched = draw(true, true);
        expectSamePicture(kept, keptArea, stretched);
        sm.setResolutionPolicy(eng::ResolutionPolicy::Keep);
        sm.setRenderer(stepping);
    }

  private:
    int width() const { return int(shape_.width); }
    int height() const { return int(shape_.height); }

    // rectangles: upright pictures copied as rectangles (their empty tiles left out) rather
    // than filled as triangles; spans: the other pictures copied span by span.
    std::vector<eng::Color4B> draw(bool rectangles, bool spans) {
        renderer_->setUprightRectangles(rectangles);
        renderer_->setSpanCopies(spans);
        harness_.manager().render();
        renderer_->setUprightRectangles(true);
        renderer_->setSpanCopies(true);
        std::vector<eng::Color4B> pixels;
        pixels.reserve(std::size_t(width()) * height());
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) pixels.push_back(renderer_->readPixel(x, y));
        return pixels;
    }
    static int distance(eng::Color4B a, eng::Color4B b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    // Pictures at fractional positions round to whole pixels differently on the two paths:
    // outlines move by a pixel here and there, nothing else. A pixel counts as the same when
    // it matches the other frame's pixel there or one of its eight neighbours.
    void expectSameUpToRounding(const std::vector<eng::Color4B>& copied,
                                const std::vector<eng::Color4B>& filled, float density) const {
        ASSERT_EQ(copied.size(), filled.size());
        long differing = 0, total = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                const eng::Color4B c = copied[std::size_t(y) * width() + x];
                int d = distance(c, filled[std::size_t(y) * width() + x]);
                for (int ny = std::max(0, y - 1); d > 0 && ny <= std::min(height() - 1, y + 1);
                     ++ny)
                    for (int nx = std::max(0, x - 1); nx <= std::min(width() - 1, x + 1); ++nx)
                        d = std::min(d, distance(c, filled[std::size_t(ny) * width() + nx]));
                differing += d > 24;
                total += d;
            }
        EXPECT_LT(differing, long(double(copied.size()) / 40 * density))
            << "copies against triangles";
        EXPECT_LT(double(total) / double(copied.size()), 3.0 * density)
            << "copies against triangles";
    }
    // Mean colours of a 64 x 32 grid of design cells, from the kept frame's picture area and
    // the whole stretched frame.
    std::vector<eng::Color4B> cells(const std::vector<eng::Color4B>& frame, eng::Rect area) const {
        constexpr int kColumns = 64, kRows = 32;
        std::vector<eng::Color4B> out;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const int x0 = int(area.minX() + area.size.width * column / kColumns);
                const int x1 =
                    std::max(x0 + 1, int(area.minX() + area.size.width * (column + 1) / kColumns));
                const int y0 = int(area.minY() + area.size.height * row / kRows);
                const int y1 =
                    std::max(y0 + 1, int(area.minY() + area.size.height * (row + 1) / kRows));
                long r = 0, g = 0, b = 0, n = 0;
                for (int y = y0; y < std::min(y1, height()); ++y)
                    for (int x = x0; x < std::min(x1, width()); ++x, ++n) {
                        const eng::Color4B c = frame[std::size_t(y) * width() + x];
                        r += c.r, g += c.g, b += c.b;
                    }
                n = std::max(n, 1L);
                out.push_back({std::uint8_t(r / n), std::uint8_t(g / n), std::uint8_t(b / n), 255});
            }
        return out;
    }
    void expectSamePicture(const std::vector<eng::Color4B>& kept, eng::Rect keptArea,
                           const std::vector<eng::Color4B>& stretched) const {
        const auto a = cells(kept, keptArea);
        const auto b = cells(stretched, {0, 0, shape_.width, shape_.height});
        int unlike = 0;
        for (std::size_t i = 0; i < a.size(); ++i) unlike += distance(a[i], b[i]) > 60;
        EXPECT_LT(unlike, int(a.size()) / 50) << "kept in proportion against stretched";
    }

    eng::Harness& harness_;
    eng::Size shape_;
    std::unique_ptr<eng::SdlRenderer> renderer_;
    std::string folder_;
};

}  // namespace game::test
