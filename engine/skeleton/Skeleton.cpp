/*
 * Holds the pose of one skeleton and turns it into world matrices. The setup methods copy the
 * shared data's values into the bones and slots, callers may then change them, and
 * updateWorldTransform combines each bone with its parent. getBounds reads those matrices, so the
 * update must run after a change of pose, position or scale. The skin decides which attachments
 * are found and which bones are active. Bones and slots have the same indices here as in the
 * shared data.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;

}  // namespace

float Bone::worldRotationX() const {
    // The angle lies between -180 and 180: a = 0 with c = 1 gives 90.
    return std::atan2(c, a) / kDegToRad;
}

// data must not be null. Bones and slots keep pointers into it, and data_ keeps it alive. The
// closing calls give a setup pose with valid matrices and no skin, so the skeleton can be measured
// at once.
Skeleton::Skeleton(RefPtr<SkeletonData> data) : data_(std::move(data)) {
    bones_.resize(data_->bones.size());
    for (std::size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data_->bones[i];
    slots_.resize(data_->slots.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    updateActiveBones();
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[std::size_t(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
    int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots_[std::size_t(i)];
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (std::size_t i = 0; i < bones_.size(); ++i) setBoneToSetupPose(int(i));
}

// Also restores the draw order, so slot i is again drawn at position i.
void Skeleton::setSlotsToSetupPose() {
    drawOrder_.resize(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        drawOrder_[i] = int(i);
        setSlotToSetupPose(int(i));
    }
}

void Skeleton::setBoneToSetupPose(int index) {
    Bone& bone = bones_[std::size_t(index)];
    const BoneData& d = *bone.data;
    bone.x = d.x;
    bone.y = d.y;
    bone.rotation = d.rotation;
    bone.scaleX = d.scaleX;
    bone.scaleY = d.scaleY;
    bone.shearX = d.shearX;
    bone.shearY = d.shearY;
}

void Skeleton::setSlotToSetupPose(int index) {
    Slot& slot = slots_[std::size_t(index)];
    slot.color = slot.data->color;
    // The key is looked up anew, so the result follows the current skin.
    slot.attachment =
        slot.data->hasAttachment ? getAttachment(index, slot.data->attachmentName) : nullptr;
}

const Attachment* Skeleton::getAttachment(int slot, const std::string& key) const {
    if (skin_)
        if (const Attachment* a = skin_->getAttachment(slot, key)) return a;
    return data_->defaultSkin ? data_->defaultSkin->getAttachment(slot, key) : nullptr;
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& key) {
    int index = data_->findSlot(slotName);
    if (index < 0) return false;
    if (key.empty()) {
        slots_[std::size_t(index)].attachment = nullptr;
        return true;
    }
    const Attachment* a = getAttachment(index, key);
    // A key that is not found leaves the slot as it was.
    if (!a) return false;
    slots_[std::size_t(index)].attachment = a;
    return true;
}

// Switches the skin and the slots that depend on it. Taking the skin off leaves the slots'
// attachments in place; setSlotsToSetupPose then brings back those of the default skin.
bool Skeleton::setSkin(const std::string& name) {
    const Skin* next = name.empty() ? nullptr : data_->findSkin(name);
    if (!next && !name.empty()) return false;
    if (next == skin_) return true;
    if (next) {
        if (skin_) {
            // Only what the old skin put on changes; other attachments stay.
            for (const auto& [key, old] : skin_->attachments()) {
                Slot& slot = slots_[std::size_t(key.first)];
                if (slot.attachment != old.get()) continue;
                slot.attachment = next->getAttachment(key.first, key.second);
            }
        } else {
            for (std::size_t i = 0; i < slots_.size(); ++i) {
                const SlotData& sd = *slots_[i].data;
                if (!sd.hasAttachment) continue;
                // A setup key the new skin lacks keeps the slot's present attachment.
                if (const Attachment* a = next->getAttachment(int(i), sd.attachmentName))
                    slots_[i].attachment = a;
            }
        }
    }
    skin_ = next;
    updateActiveBones();
    return true;
}

// Bones that need no skin start active, then those the skin lists are switched on. The last pass
// lets an inactive parent switch off its whole branch, even a child the skin lists.
void Skeleton::updateActiveBones() {
    for (auto& bone : bones_) bone.active = !bone.data->skinRequired;
    if (skin_)
        for (int i : skin_->bones) bones_[std::size_t(i)].active = true;
    for (auto& bone : bones_)  // parents come first, so their state is final
        if (bone.data->parent >= 0 && !bones_[std::size_t(bone.data->parent)].active)
            bone.active = false;
}

void Skeleton::updateWorldTransform() {
    for (auto& bone : bones_) {
        // rx is the angle of the local X axis and ry that of the Y axis. With rotation 90, scale
        // (2, 1) and no shear, the axes become (la, lc) = (0, 2) and (lb, ld) = (-1, 0).
        const float rx = (bone.rotation + bone.shearX) * kDegToRad;
        const float ry = (bone.rotation + 90.f + bone.shearY) * kDegToRad;
        const float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
        const float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;

        // A root bone takes the skeleton's own position and scale as its parent.
        float pa = scaleX, pb = 0, pc = 0, pd = scaleY, px = x, py = y;
        if (bone.data->parent >= 0) {
            const Bone& p = bones_[std::size_t(bone.data->parent)];
            pa = p.a, pb = p.b, pc = p.c, pd = p.d, px = p.worldX, py = p.worldY;
        }
        // The position needs the full parent matrix, so it is computed before OnlyTranslation
        // replaces pa to pd.
        bone.worldX = pa * bone.x + pb * bone.y + px;
        bone.worldY = pc * bone.x + pd * bone.y + py;
        if (bone.data->inherit == BoneInherit::OnlyTranslation && bone.data->parent >= 0) {
            // The skeleton's own scale (a mirror) still applies.
            pa = scaleX, pb = 0, pc = 0, pd = scaleY;
        }
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
    }
}

bool Skeleton::getBounds(Rect& out) const {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    float v[8];
    for (int index : drawOrder_) {
        const Slot& slot = slots_[std::size_t(index)];
        // Goes by geometry alone: a missing picture or zero alpha does not exclude a region.
        if (!slot.attachment || !slot.attachment->isDrawable()) continue;
        const Bone& bone = bones_[std::size_t(slot.data->bone)];
        if (!bone.active) continue;
        slot.attachment->computeWorldVertices(bone.a, bone.b, bone.c, bone.d, bone.worldX,
                                              bone.worldY, v);
        for (int i = 0; i < 8; i += 2) {
            // The first corner seeds the rectangle; starting from the zeros would pull the origin
            // into it.
            if (!any) {
                x0 = x1 = v[i];
                y0 = y1 = v[i + 1];
                any = true;
            }
            x0 = std::min(x0, v[i]);
            x1 = std::max(x1, v[i]);
            y0 = std::min(y0, v[i + 1]);
            y1 = std::max(y1, v[i + 1]);
        }
    }
    out = Rect(x0, y0, x1 - x0, y1 - y0);
    return any;
}

}  // namespace eng
