/*
 * Turns skeleton JSON text into a SkeletonData. load fetches the bytes and hands them to parse,
 * which builds a rapidjson document and runs one Reader over it. Reader goes through the sections
 * in dependency order, since slots look up bones, skins look up slots and bones, and animations
 * look up all of these and the events. The small helpers above it fetch typed fields: an absent
 * field yields its fallback, while one of the wrong type throws BadFile. That exception ends the
 * whole read, and parse turns it into a null result with a message; unsupported features only log
 * a warning and the read goes on.
 */
#include "engine/skeleton/SkeletonJson.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <span>
#include <stdexcept>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/media/Files.h"

namespace eng {

namespace {

using Value = rapidjson::Value;
using Kind = Timeline::Kind;

// A type of its own lets parse catch bad content alone; other exceptions, such as running out of
// memory, pass through to the caller.
struct BadFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it lets callers use a value straight after the check that guards it, with no
// dummy return.
[[noreturn]] void fail(const std::string& why) {
    throw BadFile(why);
}

// Treats an explicit JSON null like a missing key, so every helper built on this falls back to its
// default for both. The pointer refers into the document and lasts only as long as that does.
const Value* member(const Value& obj, const char* key) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
}

// The fallback covers absence only. A present value of another type, such as "1.5" in quotes,
// fails the file instead of being replaced silently.
float number(const Value& obj, const char* key, float fallback) {
    const Value* v = member(obj, key);
    if (!v) return fallback;
    if (!v->IsNumber()) fail(std::string("\"") + key + "\" is not a number");
    return float(v->GetDouble());
}

// Whole numbers outside the int range are clamped rather than converted out of range.
int integer(const Value& obj, const char* key, int fallback) {
    const Value* v = member(obj, key);
    if (!v) return fallback;
    // Values that fit an int are returned exactly. Others go through double: 2.7 is truncated to
    // 2, and 3000000000 is clamped to INT_MAX, because converting an out-of-range double to int is
    // undefined behaviour.
    if (v->IsInt()) return v->GetInt();
    if (!v->IsNumber()) fail(std::string("\"") + key + "\" is not a number");
    const double d = std::clamp(v->GetDouble(), double(INT_MIN), double(INT_MAX));
    return int(d);
}

std::string string(const Value& obj, const char* key, const std::string& fallback = {}) {
    const Value* v = member(obj, key);
    if (!v) return fallback;
    if (!v->IsString()) fail(std::string("\"") + key + "\" is not a string");
    // Built from pointer and length, so a string holding an embedded zero character is kept whole.
    return {v->GetString(), v->GetStringLength()};
}

bool boolean(const Value& obj, const char* key, bool fallback) {
    const Value* v = member(obj, key);
    if (!v) return fallback;
    if (!v->IsBool()) fail(std::string("\"") + key + "\" is not a boolean");
    return v->GetBool();
}

// rapidjson asserts when GetObject is called on another type, so callers pass through here first.
// Returning the argument lets the check sit inside a loop header.
const Value& requireObject(const Value& v, const std::string& what) {
    if (!v.IsObject()) fail(what + " is not an object");
    return v;
}

const Value& requireArray(const Value& v, const std::string& what) {
    if (!v.IsArray()) fail(what + " is not an array");
    return v;
}

// "RRGGBBAA" or "RRGGBB" (opaque).
Color4F parseColor(const std::string& hex) {
    // Checking the length first keeps the index 2 * i + j below inside the string.
    if (hex.size() != 8 && hex.size() != 6) fail("bad colour \"" + hex + "\"");
    // Alpha starts at 1 and is overwritten only by a fourth pair. "FF8000" runs the loop three
    // times and gives 1, 128/255 (about 0.502), 0 and alpha 1.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
        unsigned byte = 0;
        for (std::size_t j = 0; j < 2; ++j) {
            char ch = hex[2 * i + j];
            // 16 marks a character that is not a hex digit. It lies just above the valid range 0
            // to 15, so one comparison rejects it.
            unsigned digit = ch >= '0' && ch <= '9'   ? unsigned(ch - '0')
                             : ch >= 'a' && ch <= 'f' ? unsigned(ch - 'a' + 10)
                             : ch >= 'A' && ch <= 'F' ? unsigned(ch - 'A' + 10)
                                                      : 16u;
            if (digit > 15) fail("bad colour \"" + hex + "\"");
            byte = byte * 16 + digit;
        }
        c[i] = float(byte) / 255.f;
    }
    return {c[0], c[1], c[2], c[3]};
}

// Holds the state of one read: the result being built, the major version that selects the curve
// and rotation rules, and the warnings already logged. The name lookups work on the partly filled
// data_, so the order of calls in read matters.
class Reader {
  public:
    Reader(RefPtr<Atlas> atlas, std::string name)
        : atlas_(std::move(atlas)), name_(std::move(name)) {}

    RefPtr<SkeletonData> read(const Value& root) {
        requireObject(root, "the file");
        data_ = make<SkeletonData>();
        data_->atlas = atlas_;
        data_->name = name_;
        if (const Value* s = member(root, "skeleton")) {
            requireObject(*s, "\"skeleton\"");
            data_->version = string(*s, "spine");
            data_->x = number(*s, "x", 0);
            data_->y = number(*s, "y", 0);
            data_->width = number(*s, "width", 0);
            data_->height = number(*s, "height", 0);
        }
        // atoi stops at the first dot, so "3.8.99" gives 3 and "4.1.23" gives 4. A file without a
        // version is read by the rules for 3. This must be set before readAnimations, where
        // readTimeline and readCurves branch on it.
        major_ = data_->version.empty() ? 3 : std::atoi(data_->version.c_str());
        // Bones are the one section a file must have. The others may be absent, and their lists
        // then stay empty.
        const Value* bones = member(root, "bones");
        if (!bones) fail("no bones");
        readBones(requireArray(*bones, "\"bones\""));
        if (const Value* slots = member(root, "slots"))
            readSlots(requireArray(*slots, "\"slots\""));
        if (const Value* skins = member(root, "skins")) readSkins(*skins);
        // Events come before animations because event keys are resolved by name against this list
        // and take their defaults from it.
        if (const Value* events = member(root, "events")) readEvents(*events);
        if (const Value* anims = member(root, "animations")) readAnimations(*anims);
        return data_;
    }

  private:
    void warnOnce(const std::string& what) {
        // insert reports true only for a text not yet in the set, so a hundred mesh attachments
        // log one line. The set belongs to the Reader, so another file warns afresh.
        if (warned_.insert(what).second)
            logWarning("Skeleton: %s: %s", name_.c_str(), what.c_str());
    }

    void readBones(const Value& bones) {
        for (const Value& b : bones.GetArray()) {
            requireObject(b, "a bone");
            BoneData bone;
            // The index is the position the bone will take once pushed, and timelines, slots and
            // skins refer to bones by that number.
            bone.index = int(data_->bones.size());
            bone.name = string(b, "name");
            if (bone.name.empty()) fail("a bone has no name");
            if (data_->findBone(bone.name) >= 0) fail("bone \"" + bone.name + "\" twice");
            if (const Value* p = member(b, "parent")) {
                if (!p->IsString()) fail("bone \"" + bone.name + "\": bad parent");
                // The bone itself is not in the list yet, so the lookup finds only earlier ones.
                // That rules out cycles and self-parenting, and gives every parent a lower index
                // than its children.
                bone.parent = data_->findBone(p->GetString());
                if (bone.parent < 0)
                    fail("bone \"" + bone.name + "\": parent \"" + p->GetString() +
                         "\" is not an earlier bone");
            } else if (!data_->bones.empty()) {
                fail("bone \"" + bone.name + "\" has no parent");
            }
            bone.length = number(b, "length", 0);
            bone.x = number(b, "x", 0);
            bone.y = number(b, "y", 0);
            bone.rotation = number(b, "rotation", 0);
            bone.scaleX = number(b, "scaleX", 1);
            bone.scaleY = number(b, "scaleY", 1);
            bone.shearX = number(b, "shearX", 0);
            bone.shearY = number(b, "shearY", 0);
            // Two spellings of the same setting are accepted: "transform" wins, then "inherit",
            // then "normal". The inner call runs first in any case, so an "inherit" that is not a
            // string fails the file even when "transform" is present.
            std::string mode = string(b, "transform", string(b, "inherit", "normal"));
            if (mode == "onlyTranslation") {
                bone.inherit = BoneInherit::OnlyTranslation;
            } else if (mode != "normal") {
                warnOnce("bone inheritance \"" + mode + "\" is treated as normal");
            }
            bone.skinRequired = boolean(b, "skin", false);
            data_->bones.push_back(std::move(bone));
        }
        if (data_->bones.empty()) fail("no bones");
    }

    void readSlots(const Value& slots) {
        for (const Value& s : slots.GetArray()) {
            requireObject(s, "a slot");
            SlotData slot;
            slot.index = int(data_->slots.size());
            slot.name = string(s, "name");
            if (slot.name.empty()) fail("a slot has no name");
            if (data_->findSlot(slot.name) >= 0) fail("slot \"" + slot.name + "\" twice");
            std::string bone = string(s, "bone");
            // The bone is mandatory: when the key is absent the lookup uses an empty name, which
            // no bone can have, and the file fails.
            slot.bone = data_->findBone(bone);
            if (slot.bone < 0) fail("slot \"" + slot.name + "\": unknown bone \"" + bone + "\"");
            if (member(s, "color")) slot.color = parseColor(string(s, "color"));
            // The flag is kept apart from the name, so a slot without an attachment differs from
            // one whose attachment name is an empty string. A JSON null counts as no attachment.
            if (member(s, "attachment")) {
                slot.attachmentName = string(s, "attachment");
                slot.hasAttachment = true;
            }
            std::string blend = string(s, "blend", "normal");
            // An unknown blend name falls through to Normal without a warning.
            slot.blend = blend == "additive"   ? SlotBlend::Additive
                         : blend == "multiply" ? SlotBlend::Multiply
                         : blend == "screen"   ? SlotBlend::Screen
                                               : SlotBlend::Normal;
            data_->slots.push_back(std::move(slot));
        }
    }

    void readSkins(const Value& skins) {
        // Two layouts are accepted: an array of skin objects that carry their own name and may
        // list bones, or one object that maps each skin name directly to its slots. Both end in
        // readSkinAttachments and addSkin.
        if (skins.IsArray()) {
            for (const Value& s : skins.GetArray()) {
                requireObject(s, "a skin");
                auto skin = std::make_unique<Skin>(string(s, "name"));
                if (const Value* att = member(s, "attachments")) readSkinAttachments(*skin, *att);
                if (const Value* bones = member(s, "bones")) {
                    for (const Value& b : requireArray(*bones, "skin bones").GetArray()) {
                        // An entry that is not a string becomes -1 and so fails in the same way as
                        // an unknown bone name.
                        int i = b.IsString() ? data_->findBone(b.GetString()) : -1;
                        if (i < 0) fail("skin \"" + skin->name() + "\": unknown bone");
                        skin->bones.push_back(i);
                    }
                }
                addSkin(std::move(skin));
            }
        } else {
            for (const auto& m : requireObject(skins, "\"skins\"").GetObject()) {
                auto skin = std::make_unique<Skin>(m.name.GetString());
                readSkinAttachments(*skin, m.value);
                addSkin(std::move(skin));
            }
        }
    }

    void addSkin(std::unique_ptr<Skin> skin) {
        // The raw pointer is taken before the move and stays good after it, because moving a
        // unique_ptr, or growing the vector of them, does not move the Skin itself. If two skins
        // are named "default", the later one is used.
        if (skin->name() == "default") data_->defaultSkin = skin.get();
        data_->skins.push_back(std::move(skin));
    }

    void readSkinAttachments(Skin& skin, const Value& bySlot) {
        for (const auto& s : requireObject(bySlot, "skin attachments").GetObject()) {
            int slot = data_->findSlot(s.name.GetString());
            if (slot < 0)
                fail("skin \"" + skin.name() + "\": unknown slot \"" + s.name.GetString() + "\"");
            for (const auto& a : requireObject(s.value, "slot attachments").GetObject()) {
                // The key is what the skin files the attachment under. The attachment's own name
                // may differ from it.
                std::string key = a.name.GetString();
                skin.setAttachment(slot, key, readAttachment(a.value, key));
            }
        }
    }

    std::unique_ptr<Attachment> readAttachment(const Value& v, const std::string& key) {
        requireObject(v, "attachment \"" + key + "\"");
        auto a = std::make_unique<Attachment>();
        // Each name falls back to the one before: key, then name, then path. An entry "head" with
        // only a path of "img/head2" keeps the name "head" but looks up "img/head2" in the atlas.
        a->name = string(v, "name", key);
        a->path = string(v, "path", a->name);
        std::string type = string(v, "type", "region");
        // Other kinds still get an entry in the skin, holding just name, path and type, so looking
        // them up by key works even though nothing is drawn.
        if (type != "region") {
            a->type = Attachment::Type::Other;
            warnOnce(type + " attachments are not drawn");
            return a;
        }
        a->x = number(v, "x", 0);
        a->y = number(v, "y", 0);
        a->rotation = number(v, "rotation", 0);
        a->scaleX = number(v, "scaleX", 1);
        a->scaleY = number(v, "scaleY", 1);
        if (member(v, "color")) a->color = parseColor(string(v, "color"));
        // A missing region, or no atlas at all, is not an error: the attachment stays with a null
        // region, and the rest of the skeleton still loads.
        a->region = atlas_ ? atlas_->findRegion(a->path) : nullptr;
        if (!a->region) warnOnce("no atlas region \"" + a->path + "\"");
        // The region's original size is the default when the file gives none. Without a region
        // that default is 0.
        const float ow = a->region ? float(a->region->originalWidth) : 0.f;
        const float oh = a->region ? float(a->region->originalHeight) : 0.f;
        a->width = number(v, "width", ow);
        a->height = number(v, "height", oh);
        a->update();
        return a;
    }

    void readEvents(const Value& events) {
        // The values read here serve as defaults: readEventTimeline copies them into each key that
        // does not set its own.
        for (const auto& m : requireObject(events, "\"events\"").GetObject()) {
            const Value& e = requireObject(m.value, "event");
            EventData ev;
            ev.name = m.name.GetString();
            ev.intValue = integer(e, "int", 0);
            ev.floatValue = number(e, "float", 0);
            ev.stringValue = string(e, "string");
            ev.audioPath = string(e, "audio");
            ev.volume = number(e, "volume", 1);
            ev.balance = number(e, "balance", 0);
            data_->events.push_back(std::move(ev));
        }
    }

    void readAnimations(const Value& anims) {
        for (const auto& m : requireObject(anims, "\"animations\"").GetObject()) {
            Animation anim;
            anim.name = m.name.GetString();
            const Value& a = requireObject(m.value, "animation \"" + anim.name + "\"");
            // Parts are handled in the order the file lists them. None depends on another, since
            // they refer only to bones, slots and events read earlier.
            for (const auto& part : a.GetObject()) {
                std::string what = part.name.GetString();
                if (what == "bones")
                    readTimelines(anim, part.value, true);
                else if (what == "slots")
                    readTimelines(anim, part.value, false);
                else if (what == "events")
                    readEventTimeline(anim, part.value);
                else
                    warnOnce("\"" + what + "\" timelines are not supported");
            }
            // The duration is the latest key of anything in the animation. The keys are sorted, so
            // the last one of each list is enough: timelines ending at 0.5 and 1.2 with a last
            // event at 2 give 2.
            for (const auto& tl : anim.timelines)
                if (!tl.times.empty()) anim.duration = std::max(anim.duration, tl.times.back());
            if (!anim.events.empty())
                anim.duration = std::max(anim.duration, anim.events.back().time);
            data_->animations.push_back(std::move(anim));
        }
    }

    // Keys in time order (a stable sort keeps files that already are sorted as written).
    static std::vector<const Value*> sortedKeys(const Value& keys, const std::string& what) {
        // Pointers are sorted rather than the values, so the document stays untouched. They are
        // valid while the document lives, which parse ensures for the whole read.
        std::vector<const Value*> out;
        for (const Value& k : requireArray(keys, what).GetArray())
            out.push_back(&requireObject(k, "a key of " + what));
        std::stable_sort(out.begin(), out.end(), [](const Value* x, const Value* y) {
            // A key without a time counts as time 0 and sorts to the front. A time that is not a
            // number throws from inside the sort and fails the file.
            return number(*x, "time", 0) < number(*y, "time", 0);
        });
        return out;
    }

    // Leaves kind unset when it returns false, so the caller must not use it then. Bone and slot
    // names are looked up in separate tables, so "color" under a bone is unsupported.
    static bool timelineKind(const std::string& type, bool bone, Kind& kind) {
        static const std::pair<const char*, Kind> boneKinds[] = {
            {"rotate", Kind::Rotate},         {"translate", Kind::Translate},
            {"scale", Kind::Scale},           {"shear", Kind::Shear},
            {"translatex", Kind::TranslateX}, {"translatey", Kind::TranslateY},
            {"scalex", Kind::ScaleX},         {"scaley", Kind::ScaleY},
            {"shearx", Kind::ShearX},         {"sheary", Kind::ShearY}};
        // Several names share a kind because the formats spell them differently. The two-colour
        // ones map to the plain kinds, since only the light colour is kept.
        static const std::pair<const char*, Kind> slotKinds[] = {{"attachment", Kind::Attachment},
                                                                 {"color", Kind::Color},
                                                                 {"twoColor", Kind::Color},
                                                                 {"rgba", Kind::Color},
                                                                 {"rgba2", Kind::Color},
                                                                 {"rgb", Kind::Rgb},
                                                                 {"rgb2", Kind::Rgb},
                                                                 {"alpha", Kind::Alpha}};
        using Names = std::span<const std::pair<const char*, Kind>>;
        // The tables have different lengths and so different types. Wrapping both in a span gives
        // the conditional a single type to loop over.
        for (const auto& [n, k] : bone ? Names(boneKinds) : Names(slotKinds))
            if (type == n) {
                kind = k;
                return true;
            }
        return false;
    }

    // `bones: { bone: { type: keys } }` or `slots: { slot: { type: keys } }`.
    void readTimelines(Animation& anim, const Value& byTarget, bool bones) {
        const std::string what = bones ? "bone" : "slot";
        for (const auto& b : requireObject(byTarget, what + " timelines").GetObject()) {
            const std::string name = b.name.GetString();
            int target = bones ? data_->findBone(name) : data_->findSlot(name);
            // An unknown target fails the file, whereas an unknown timeline type below is only
            // skipped with a warning.
            if (target < 0)
                fail("animation \"" + anim.name + "\": unknown " + what + " \"" + name + "\"");
            for (const auto& t : requireObject(b.value, what + " timelines").GetObject()) {
                std::string type = t.name.GetString();
                Kind kind;
                if (!timelineKind(type, bones, kind)) {
                    warnOnce(what + " timeline \"" + type + "\" is not supported");
                    continue;
                }
                if (type == "twoColor" || type == "rgba2" || type == "rgb2")
                    warnOnce("two-colour tint is drawn with the light colour only");
                readTimeline(anim, kind, target, t.value, type);
            }
        }
    }

    // The values one key holds, in the timeline's order.
    void keyValues(Kind kind, const Value& k, float* out) {
        // Fills out from the front and needs room for four floats whatever the kind. Absent fields
        // take the neutral value of their kind: 0 for offsets and angles, 1 for scale and alpha,
        // white for colours.
        switch (kind) {
            case Kind::Rotate:
                // Rotation keys carry "value" in one form of the format and "angle" in the other,
                // so both are tried in that order.
                out[0] = member(k, "value") ? number(k, "value", 0) : number(k, "angle", 0);
                break;
            case Kind::Translate:
            case Kind::Shear:
                out[0] = number(k, "x", 0);
                out[1] = number(k, "y", 0);
                break;
            case Kind::Scale:
                out[0] = number(k, "x", 1);
                out[1] = number(k, "y", 1);
                break;
            case Kind::ScaleX:
            case Kind::ScaleY:
                out[0] = number(k, "value", 1);
                break;
            case Kind::Alpha:
                out[0] = number(k, "value", 1);
                break;
            case Kind::Color:
            case Kind::Rgb: {
                // Two-colour keys hold "light" where plain ones hold "color". Their dark colour is
                // not read.
                const char* field = member(k, "light") ? "light" : "color";
                Color4F c = parseColor(string(k, field, "FFFFFFFF"));
                // Rgb also writes the fourth float here; readTimeline copies only stride values,
                // so it is dropped.
                out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
                break;
            }
            // Takes the single-axis translate and shear kinds. Attachment keys never get here,
            // because readTimeline handles them before calling this.
            default:
                out[0] = number(k, "value", 0);
                break;
        }
    }

    void readTimeline(Animation& anim, Kind kind, int target, const Value& keys,
                      const std::string& type) {
        Timeline tl;
        tl.kind = kind;
        tl.target = target;
        tl.stride = Timeline::strideOf(kind);
        const auto sorted = sortedKeys(keys, "\"" + type + "\" keys");
        // A timeline without keys is dropped, so each one that is stored has at least one time.
        if (sorted.empty()) return;
        const std::size_t stride = std::size_t(tl.stride);
        for (const Value* k : sorted) {
            tl.times.push_back(number(*k, "time", 0));
            // Attachment timelines fill names and hasName in step with times and leave values and
            // curves empty. A key with a null or absent name gets an empty string and hasName 0,
            // which tells it apart from a key with a real name.
            if (kind == Kind::Attachment) {
                const Value* n = member(*k, "name");
                if (n && !n->IsString()) fail("attachment key name is not a string");
                tl.names.emplace_back(n ? n->GetString() : "");
                tl.hasName.push_back(n ? 1 : 0);
                continue;
            }
            float v[4];
            keyValues(kind, *k, v);
            // Values lie key after key: value j of key k is at k * stride + j, the layout
            // readCurves relies on.
            tl.values.insert(tl.values.end(), v, v + stride);
        }
        if (kind != Kind::Attachment) {
            // Curves need all times and values in place, since a handle is scaled by the next key
            // as well. Only files before 4 have their angles unwrapped. From 4 on the handles are
            // absolute and measured against the angles as written, so those stay unchanged.
            readCurves(tl, sorted);
            if (kind == Kind::Rotate && major_ < 4) unwrapRotation(tl);
        }
        anim.timelines.push_back(std::move(tl));
    }

    void readCurves(Timeline& tl, const std::vector<const Value*>& keys) {
        const std::size_t stride = std::size_t(tl.stride);
        // Each key gets one curve per value, describing the span from that key to the next, and
        // starts as the default Curve. The early exits below rely on this: whatever they skip
        // keeps the default.
        tl.curves.assign(keys.size() * stride, Curve{});
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const Value* c = member(*keys[k], "curve");
            if (!c) continue;
            Curve* out = &tl.curves[k * stride];
            if (c->IsString()) {
                // Any other string leaves the default curve in place.
                if (std::string(c->GetString()) == "stepped")
                    for (std::size_t j = 0; j < stride; ++j) out[j].type = CurveType::Stepped;
                continue;
            }
            // In this form the first handle number sits in "curve" itself and the rest in sibling
            // keys, with 0, 1 and 1 used when they are left out.
            if (c->IsNumber()) {
                Curve curve{CurveType::Bezier, float(c->GetDouble()), number(*keys[k], "c2", 0),
                            number(*keys[k], "c3", 1), number(*keys[k], "c4", 1)};
                for (std::size_t j = 0; j < stride; ++j) out[j] = curve;
                continue;
            }
            if (!c->IsArray()) fail("bad curve");
            std::vector<float> n;
            for (const Value& x : c->GetArray()) {
                if (!x.IsNumber()) fail("bad curve");
                n.push_back(float(x.GetDouble()));
            }
            if (major_ < 4) {  // four normalised handles shared by every value
                // Extra numbers are ignored, but fewer than four fail the file.
                if (n.size() < 4) fail("bad curve");
                for (std::size_t j = 0; j < stride; ++j)
                    out[j] = {CurveType::Bezier, n[0], n[1], n[2], n[3]};
                continue;
            }
            // Four absolute handles (time, value) per value; normalise to the span.
            if (k + 1 >= keys.size()) continue;
            const float t0 = tl.times[k], t1 = tl.times[k + 1];
            // Stops at the first value without a full group of four numbers. A translate key has
            // two values and needs eight numbers; with only four, x gets its curve and y keeps the
            // default.
            for (std::size_t j = 0; j < stride && 4 * j + 3 < n.size(); ++j) {
                const float v0 = tl.values[k * stride + j], v1 = tl.values[(k + 1) * stride + j];
                const float dt = t1 - t0, dv = v1 - v0;
                // Two keys at the same time leave no span to divide by.
                if (dt <= 0) continue;
                // With no change in value the handles' heights cannot be expressed as
                // shares of it; the value holds, as it does along a flat curve.
                out[j] = dv == 0 ? Curve{}
                                 : Curve{CurveType::Bezier, (n[4 * j] - t0) / dt,
                                         (n[4 * j + 1] - v0) / dv, (n[4 * j + 2] - t0) / dt,
                                         (n[4 * j + 3] - v0) / dv};
            }
        }
    }

    // Each span turns the short way: store angles so neighbours differ by at most 180.
    static void unwrapRotation(Timeline& tl) {
        for (std::size_t i = 1; i < tl.values.size(); ++i) {
            float d = tl.values[i] - tl.values[i - 1];
            // Brings the difference into the range above -180 up to and including 180. From 10 to
            // 350 it is 340: 340 / 360 - 0.5 is about 0.44, which rounds up to 1, so d becomes -20
            // and the stored angle is -10. Half turns come out as +180 in both directions.
            d -= 360.f * std::ceil(d / 360.f - 0.5f);
            // Builds on the neighbour already rewritten, so the angles may run beyond a full turn.
            // The index steps over keys only because a rotation has a stride of 1.
            tl.values[i] = tl.values[i - 1] + d;
        }
    }

    void readEventTimeline(Animation& anim, const Value& keys) {
        for (const Value* k : sortedKeys(keys, "event keys")) {
            std::string name = string(*k, "name");
            int index = data_->findEvent(name);
            // Skipping leaves the other events of the animation intact, and a skipped key does not
            // lengthen the duration.
            if (index < 0) {
                warnOnce("unknown event \"" + name + "\" skipped");
                continue;
            }
            // The reference holds because the event list no longer grows once animations are being
            // read.
            const EventData& d = data_->events[std::size_t(index)];
            EventKey e;
            e.time = number(*k, "time", 0);
            e.event = index;
            e.intValue = integer(*k, "int", d.intValue);
            e.floatValue = number(*k, "float", d.floatValue);
            e.stringValue = string(*k, "string", d.stringValue);
            e.volume = number(*k, "volume", d.volume);
            e.balance = number(*k, "balance", d.balance);
            anim.events.push_back(std::move(e));
        }
    }

    RefPtr<Atlas> atlas_;
    std::string name_;
    RefPtr<SkeletonData> data_;
    int major_ = 3;
    // Texts already logged by warnOnce during this read.
    std::set<std::string> warned_;
};

}  // namespace

RefPtr<SkeletonData> SkeletonJson::parse(const std::string& json, RefPtr<Atlas> atlas,
                                         const std::string& name, std::string* error) {
    std::string_view text(json);
    // rapidjson would report a UTF-8 byte order mark as a syntax error. Error offsets are counted
    // from after the mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    rapidjson::Document doc;
    // Iterative: nesting depth in a file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        if (error)
            *error = std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) +
                     ": " + rapidjson::GetParseError_En(doc.GetParseError());
        return nullptr;
    }
    try {
        // The document outlives the Reader, which keeps only copies of its strings in the result.
        // When a read throws, the half-built data goes away with the Reader and nothing partial
        // reaches the caller.
        return Reader(std::move(atlas), name).read(doc);
    } catch (const BadFile& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

RefPtr<SkeletonData> SkeletonJson::load(const std::string& path, RefPtr<Atlas> atlas) {
    std::vector<std::uint8_t> bytes;
    if (!Files::shared().getContents(path, bytes)) {
        logWarning("Skeleton: cannot read %s", path.c_str());
        return nullptr;
    }
    std::string error;
    // The path doubles as the name, so warnings raised during the read point to the file.
    auto data = parse(std::string(bytes.begin(), bytes.end()), std::move(atlas), path, &error);
    if (!data) logWarning("Skeleton: %s: %s", path.c_str(), error.c_str());
    return data;
}

}  // namespace eng
