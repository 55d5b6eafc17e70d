#include "engine/scene/Scene.h"

#include "engine/scene/SceneManager.h"

namespace eng {

RefPtr<Scene> Scene::create() {
    return make<Scene>();
}

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(SceneManager::shared().getWinSize());
}

}  // namespace eng
