// The scene node that plays a skeleton: made from a skeleton file and its atlas (parsed
// once per pair and shared), animations on tracks, setup pose, time scale, completion and
// event listeners, drawing, and the posed bounding box for hit tests. Its origin is the
// skeleton's origin (content size 0: the anchor moves nothing); it advances in its update,
// so pausing the node holds it. Depends on scene/Node, media/TextureCache, the skeleton
// runtime. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonDrawer.h"

namespace eng {

class SkeletonNode : public Node {
  public:
    // Paths go through the file search paths; the atlas pictures through the texture
    // cache. `scale` multiplies every length of the skeleton. A missing or broken file
    // gives an empty node (draws and plays nothing) and a log line; never null.
    static RefPtr<SkeletonNode> create(const std::string& skeletonPath,
                                       const std::string& atlasPath, float scale = 1);
    static RefPtr<SkeletonNode> createWithData(RefPtr<SkeletonData> data, float scale = 1);

    bool isEmpty() const { return !skeleton_; }

    // An unknown name logs one line, leaves the track as it was and returns null. The
    // entry stays valid while it is on its track (a listener that replaces it ends that).
    RefPtr<TrackEntry> setAnimation(int trackIndex, const std::string& name, bool loop);
    // Queued after the track's last entry; see AnimationState::addAnimation for `delay`.
    RefPtr<TrackEntry> addAnimation(int trackIndex, const std::string& name, bool loop,
                                    float delay = 0);
    // The pose stays; call setToSetupPose for a clean one.
    void clearTracks();
    void clearTrack(int trackIndex);
    // Null when the track is empty; valid until the track changes.
    TrackEntry* getCurrent(int trackIndex = 0) const;

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    bool setSkin(const std::string& name);
    // An empty attachment name clears the slot.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // On top of the scheduler's time scale; 1 is normal speed.
    void setTimeScale(float scale);
    float getTimeScale() const;

    // Fires at the end of every loop of a looping entry and once when a non-looping one
    // reaches its end, after the frame's update; the listener may change the tracks or
    // remove the node.
    using CompletionListener = std::function<void(int trackIndex)>;
    void setCompletionListener(CompletionListener listener) { onComplete_ = std::move(listener); }
    // Keyed events of the playing animations.
    using EventListener =
        std::function<void(int trackIndex, const EventData& event, const EventKey& key)>;
    void setEventListener(EventListener listener) { onEvent_ = std::move(listener); }

    // Bounds of the drawn regions of the current pose, in the parent's space. An empty
    // node gives a zero-size rectangle at its position.
    Rect getBoundingBox() const;

    Skeleton* getSkeleton() { return skeleton_.get(); }
    AnimationState* getState() { return state_.get(); }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& toPixels) override;

  private:
    void setData(RefPtr<SkeletonData> data, float scale);
    void pose();  // the tracks' pose now, with world transforms
    void onStateEvent(const AnimationEvent& e);

    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    SkeletonDrawer drawer_;
    CompletionListener onComplete_;
    EventListener onEvent_;
};

}  // namespace eng
