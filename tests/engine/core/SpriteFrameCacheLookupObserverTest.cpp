// The frame-cache lookup observer sees every frame name asked for, also through sprites,
// with whether it was there.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/media/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Harness.h"

using namespace eng;

TEST(SpriteFrameCacheLookupObserver, SeesFramesAskedForDirectlyAndThroughSprites) {
    Harness h;
    auto& cache = SpriteFrameCache::shared();
    cache.addSpriteFrame(
        SpriteFrame::create(h.nullRenderer().createTexture(8, 8, nullptr), Rect(0, 0, 8, 8)),
        "home.png");
    std::vector<std::pair<std::string, bool>> seen;
    cache.setLookupObserver(
        [&](const std::string& name, bool found) { seen.emplace_back(name, found); });
    cache.getSpriteFrameByName("home.png");
    cache.getSpriteFrameByName("gone.png");
    Sprite::createWithSpriteFrameName("also_gone.png");
    // The cache is shared and the lambda holds a reference to the local list, so the observer has
    // to be removed before the test ends. The lookup that follows shows that removal takes effect.
    cache.setLookupObserver(nullptr);
    cache.getSpriteFrameByName("unseen.png");

    // At least three, not exactly three: creating the sprite may look its name up more than once.
    // That is also why the sprite's entry is read from the back of the list.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("home.png"), true));
    EXPECT_EQ(seen[1], std::make_pair(std::string("gone.png"), false));
    EXPECT_EQ(seen.back(), std::make_pair(std::string("also_gone.png"), false));
    for (const auto& entry : seen) EXPECT_NE(entry.first, "unseen.png");
}
