/*
 * Connects the skeleton runtime to the scene graph. setData builds the Skeleton and its
 * AnimationState together, so a node has either both or neither, and the public methods check for
 * the empty case. Each frame update advances the state, which may call the user's listeners, and
 * pose then writes the tracks into the skeleton and refreshes the world transforms that drawing
 * uses. Methods that may run listeners hold a reference to the node, so that it survives being
 * removed from within one.
 */
#include "engine/skeleton/SkeletonNode.h"

#include "engine/media/TextureCache.h"
#include "engine/skeleton/SkeletonDataCache.h"

namespace eng {

RefPtr<SkeletonNode> SkeletonNode::create(const std::string& skeletonPath,
                                          const std::string& atlasPath, float scale) {
    // The callback is how atlas pictures become textures: each path goes to the shared
    // TextureCache. A failed load passes null on, and the caller still gets a node, an empty one.
    RefPtr<SkeletonData> data = SkeletonDataCache::shared().load(
        skeletonPath, atlasPath,
        [](const std::string& path) { return TextureCache::shared().addImage(path); });
    return createWithData(std::move(data), scale);
}

RefPtr<SkeletonNode> SkeletonNode::createWithData(RefPtr<SkeletonData> data, float scale) {
    auto node = make<SkeletonNode>();
    node->setData(std::move(data), scale);
    node->scheduleUpdate();
    return node;
}

void SkeletonNode::setData(RefPtr<SkeletonData> data, float scale) {
    if (!data) return;
    // The skeleton must be made first: the data is moved into the state below and the pointer is
    // empty afterwards.
    skeleton_ = std::make_unique<Skeleton>(data);
    skeleton_->scaleX = skeleton_->scaleY = scale;
    // Gives the setup pose valid world transforms, so the node can be drawn or measured before any
    // animation is set.
    skeleton_->updateWorldTransform();
    state_ = std::make_unique<AnimationState>(std::move(data));
    // Capturing the bare pointer is enough, since the node owns the state. A counted reference
    // here would form a cycle and keep the node alive for good.
    state_->setListener([this](const AnimationEvent& e) { onStateEvent(e); });
}

void SkeletonNode::onStateEvent(const AnimationEvent& e) {
    if (e.type == AnimationEventType::Complete && onComplete_) {
        CompletionListener l = onComplete_;  // it may replace itself
        l(e.trackIndex);
    } else if (e.type == AnimationEventType::Event && onEvent_ && e.eventData && e.key) {
        EventListener l = onEvent_;
        l(e.trackIndex, *e.eventData, *e.key);
    }
}

// Needs a node that is not empty; callers check state_ first. The order matters, as world
// transforms are computed from the bone values that apply has just written.
void SkeletonNode::pose() {
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

RefPtr<TrackEntry> SkeletonNode::setAnimation(int trackIndex, const std::string& name, bool loop) {
    if (!state_) return nullptr;
    RefPtr<SkeletonNode> keep(this);  // a listener may remove the node
    RefPtr<TrackEntry> entry = state_->setAnimation(trackIndex, name, loop);
    if (entry) pose();  // shown (and hit-tested) at its start before the next frame
    return entry;
}

RefPtr<TrackEntry> SkeletonNode::addAnimation(int trackIndex, const std::string& name, bool loop,
                                              float delay) {
    if (!state_) return nullptr;
    RefPtr<SkeletonNode> keep(this);
    RefPtr<TrackEntry> entry = state_->addAnimation(trackIndex, name, loop, delay);
    // Poses at once only if the new entry is already the current one. An entry waiting behind
    // another does not change what is shown yet.
    if (entry && state_->getCurrent(trackIndex) == entry.get()) pose();
    return entry;
}

void SkeletonNode::clearTracks() {
    if (!state_) return;
    RefPtr<SkeletonNode> keep(this);
    state_->clearTracks();
}

void SkeletonNode::clearTrack(int trackIndex) {
    if (!state_) return;
    RefPtr<SkeletonNode> keep(this);
    state_->clearTrack(trackIndex);
}

TrackEntry* SkeletonNode::getCurrent(int trackIndex) const {
    return state_ ? state_->getCurrent(trackIndex) : nullptr;
}

void SkeletonNode::setToSetupPose() {
    if (!skeleton_) return;
    skeleton_->setToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonNode::setBonesToSetupPose() {
    if (!skeleton_) return;
    skeleton_->setBonesToSetupPose();
    skeleton_->updateWorldTransform();
}

// Unlike the two resets above, this one does not recompute world transforms, since it leaves the
// bones alone.
void SkeletonNode::setSlotsToSetupPose() {
    if (skeleton_) skeleton_->setSlotsToSetupPose();
}

bool SkeletonNode::setSkin(const std::string& name) {
    return skeleton_ && skeleton_->setSkin(name);
}

bool SkeletonNode::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    return skeleton_ && skeleton_->setAttachment(slotName, attachmentName);
}

void SkeletonNode::setTimeScale(float scale) {
    if (state_) state_->setTimeScale(scale);
}

float SkeletonNode::getTimeScale() const {
    return state_ ? state_->timeScale() : 1.f;
}

Rect SkeletonNode::getBoundingBox() const {
    Rect local;
    if (skeleton_) skeleton_->getBounds(local);
    return getNodeToParentTransform().applyRect(local);
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    // A removal with cleanup drops the update; coming back on stage brings it back.
    scheduleUpdate();
}

void SkeletonNode::update(float dt) {
    if (!state_) return;
    RefPtr<SkeletonNode> keep(this);  // listeners may remove the node
    state_->update(dt);
    // Comes after the state's update, so a track change made by a listener shows in the same
    // frame.
    pose();
}

void SkeletonNode::draw(Renderer& renderer, const Affine& toPixels) {
    if (!skeleton_) return;
    Color4B c = getDisplayedColor4B();
    drawer_.draw(*skeleton_, renderer, toPixels, Color4F::from(c));
}

}  // namespace eng
