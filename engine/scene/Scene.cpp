/*
 * Builds scenes sized to the shared manager's design area and keeps a reference to the layer each
 * one was made to show.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/SceneManager.h"

namespace eng {

RefPtr<Scene> Scene::create() {
    return make<Scene>();
}

RefPtr<Scene> Scene::createWithLayer(RefPtr<Node> layer) {
    auto scene = create();
    if (layer) {
        scene->addChild(layer);
        scene->contentLayer_ = std::move(layer);
    }
    return scene;
}

Node* Scene::getContentLayer() const {
    // The kept reference outlives removal from the tree, so the parent check decides.
    return contentLayer_ && contentLayer_->getParent() == this ? contentLayer_.get() : nullptr;
}

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(SceneManager::shared().getWinSize());
}

}  // namespace eng
