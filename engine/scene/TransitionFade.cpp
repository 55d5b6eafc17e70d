/*
 * Plays a scene change as a scene of its own, drawing one of its two neighbours under a colour
 * layer. Entering starts a single action sequence on that layer; its callbacks flip showingIn_ at
 * full cover and then pass in_ to the scene manager. Leaving turns input back on and takes the
 * outgoing scene through exit and cleanup.
 */
#include "engine/scene/TransitionFade.h"

#include "engine/action/ColorActions.h"
#include "engine/action/CompositeActions.h"
#include "engine/action/InstantActions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/SceneManager.h"

namespace eng {

RefPtr<TransitionFade> TransitionFade::create(float duration, RefPtr<Scene> scene, Color3B color) {
    return make<TransitionFade>(duration, std::move(scene), color);
}

TransitionFade::TransitionFade(float duration, RefPtr<Scene> scene, Color3B color)
    : duration_(duration < 0 ? 0 : duration), in_(std::move(scene)) {
    cover_ = ColorLayer::create(Color4B(color, 0));
    addChild(cover_, 1);
}

RefPtr<Scene> TransitionFade::releaseInScene() {
    RefPtr<Scene> s = std::move(in_);
    // With in_ empty, onExit can no longer make a scene leave that now belongs to the caller.
    in_ = nullptr;
    return s;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    getEventDispatcher().setEnabled(false);
    if (out_) out_->onExitTransitionDidStart();
    if (in_) in_->onEnter();
    const float half = duration_ / 2;
    cover_->runAction(Sequence::create({
        FadeIn::create(half),
        CallFunc::create([this] { showingIn_ = true; }),
        FadeOut::create(half),
        CallFunc::create([this] { finish(); }),
    }));
}

void TransitionFade::finish() {
    finished_ = true;
    if (in_) SceneManager::shared().replaceScene(in_);
}

void TransitionFade::onExit() {
    Scene::onExit();
    getEventDispatcher().setEnabled(true);
    if (out_) {
        RefPtr<Scene> out = std::move(out_);
        out_ = nullptr;
        out->onExit();
        out->cleanup();
    }
    // Replaced by another scene before it finished: the incoming scene leaves too.
    if (in_ && in_->isRunning()) {
        in_->onExit();
        in_->cleanup();
    }
}

void TransitionFade::visit(Renderer& renderer, const Affine& parentToPixels) {
    if (!isVisible()) return;
    // Neither scene is a child of this one, so the chosen one is drawn by hand, before
    // Scene::visit puts the cover over it.
    Scene* shown = showingIn_ ? in_.get() : out_.get();
    if (shown) shown->visit(renderer, parentToPixels);
    Scene::visit(renderer, parentToPixels);
}

}  // namespace eng
