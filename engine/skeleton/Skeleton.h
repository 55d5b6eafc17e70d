// One posable instance of shared skeleton data: bones with their local values and
// world matrices, slots with colour and attachment, the draw order and the skin. World
// space here is the skeleton's own y-up space, angles counter-clockwise-positive; the
// root sits at (x, y) scaled by (scaleX, scaleY). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/skeleton/SkeletonData.h"

namespace eng {

struct Bone {
    const BoneData* data = nullptr;
    // Local pose, in the parent's axes.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World matrix: column (a, c) is the bone's X axis, (b, d) its Y axis.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    bool active = true;

    Vec2 localToWorld(Vec2 p) const {
        return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY};
    }
    // Direction of the bone's X axis in world space, degrees counter-clockwise.
    float worldRotationX() const;
};

struct Slot {
    const SlotData* data = nullptr;
    Color4F color;
    const Attachment* attachment = nullptr;
};

class Skeleton {
  public:
    explicit Skeleton(RefPtr<SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const RefPtr<SkeletonData>& dataRef() const { return data_; }

    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    // Slot indices, back to front.
    const std::vector<int>& drawOrder() const { return drawOrder_; }

    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void setBoneToSetupPose(int bone);
    void setSlotToSetupPose(int slot);  // colour and setup attachment

    // Current skin first, then the default skin; null when neither has it.
    const Attachment* getAttachment(int slot, const std::string& key) const;
    // False when there is no such slot or attachment; an empty key clears the slot.
    bool setAttachment(const std::string& slotName, const std::string& key);
    // "" takes the skin off; an unknown name changes nothing and gives false.
    bool setSkin(const std::string& name);
    const Skin* skin() const { return skin_; }

    // Parents before children; call after posing.
    void updateWorldTransform();

    // Axis-aligned bounds of every drawn region in skeleton space; false when nothing is
    // drawn (the rect is then empty at the origin).
    bool getBounds(Rect& out) const;

    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;  // -1 mirrors
    Color4F color;

  private:
    void updateActiveBones();

    RefPtr<SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
    const Skin* skin_ = nullptr;
};

}  // namespace eng
