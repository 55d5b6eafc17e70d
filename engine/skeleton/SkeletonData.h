// Everything read from a skeleton file, shared by every skeleton made from it: bones
// (parents before children), slots in setup draw order, skins, event definitions and
// animations, with the atlas its region attachments point into. Immutable once loaded.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skin.h"

namespace eng {

// What a bone takes from its parent besides the position. The modes that drop only
// rotation or scale have no stated maths and load as Normal.
enum class BoneInherit : std::uint8_t { Normal, OnlyTranslation };

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    BoneInherit inherit = BoneInherit::Normal;
    bool skinRequired = false;  // only active while the current skin lists it
};

enum class SlotBlend : std::uint8_t { Normal, Additive, Multiply, Screen };

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    Color4F color;
    std::string attachmentName;  // setup attachment key
    bool hasAttachment = false;
    SlotBlend blend = SlotBlend::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audioPath;
    float volume = 1, balance = 0;
};

class SkeletonData : public Ref {
  public:
    std::string name;                           // the file it came from, for log lines
    std::string version;                        // editor version the file names, e.g. "3.8.99"
    float x = 0, y = 0, width = 0, height = 0;  // setup bounds as the editor wrote them

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<Animation> animations;
    RefPtr<Atlas> atlas;

    int findBone(const std::string& name) const;  // index or -1 (likewise below)
    int findSlot(const std::string& name) const;
    int findEvent(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;
};

}  // namespace eng
