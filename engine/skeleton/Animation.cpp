/*
 * Turns keyed timelines into bone and slot values at one animation time. Animation::apply walks
 * the timelines in order: each finds its key by binary search, blends towards the next key through
 * a curve per value, and writes the result into the pose. Attachments skip the blending and take
 * the key in force. The animation keeps nothing between calls, so times may be applied in any
 * order, but key times and events have to be sorted.
 */
#include "engine/skeleton/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace eng {

namespace {

// One coordinate of a cubic Bezier with its ends fixed at 0 and 1, so the first term vanishes and
// the last has no factor. At s = 0.5 with handles 0 and 1 it gives 0 + 0.375 + 0.125 = 0.5.
float bezier(float s, float p1, float p2) {
    const float r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

// Bone values are rebuilt from the setup data instead of added to the current pose, so repeated
// calls do not accumulate. A setup rotation of 30 with a key of 10 gives 40; a setup scale of 2
// with a key of 1.5 gives 3.
void applyValues(Skeleton& skeleton, const Timeline& tl, const float* v) {
    using K = Timeline::Kind;
    if (tl.isBoneTimeline()) {
        Bone& bone = skeleton.bones()[std::size_t(tl.target)];
        const BoneData& d = *bone.data;
        switch (tl.kind) {
            case K::Rotate:
                bone.rotation = d.rotation + v[0];
                break;
            case K::Translate:
                bone.x = d.x + v[0], bone.y = d.y + v[1];
                break;
            case K::TranslateX:
                bone.x = d.x + v[0];
                break;
            case K::TranslateY:
                bone.y = d.y + v[0];
                break;
            case K::Scale:
                bone.scaleX = d.scaleX * v[0], bone.scaleY = d.scaleY * v[1];
                break;
            case K::ScaleX:
                bone.scaleX = d.scaleX * v[0];
                break;
            case K::ScaleY:
                bone.scaleY = d.scaleY * v[0];
                break;
            case K::Shear:
                bone.shearX = d.shearX + v[0], bone.shearY = d.shearY + v[1];
                break;
            case K::ShearX:
                bone.shearX = d.shearX + v[0];
                break;
            case K::ShearY:
                bone.shearY = d.shearY + v[0];
                break;
            default:
                break;
        }
        return;
    }
    Slot& slot = skeleton.slots()[std::size_t(tl.target)];
    // A Bezier curve with y handles outside 0..1 can overshoot its keys, so colours are clamped
    // after blending.
    auto unit = [](float f) { return std::clamp(f, 0.f, 1.f); };
    switch (tl.kind) {
        case K::Color:
            slot.color = {unit(v[0]), unit(v[1]), unit(v[2]), unit(v[3])};
            break;
        case K::Rgb:
            slot.color = {unit(v[0]), unit(v[1]), unit(v[2]), slot.color.a};
            break;
        case K::Alpha:
            slot.color.a = unit(v[0]);
            break;
        default:
            break;
    }
}

void resetToSetup(Skeleton& skeleton, const Timeline& tl) {
    using K = Timeline::Kind;
    if (tl.isBoneTimeline()) {
        // Bone values are relative to the setup pose: the identity value is the setup pose.
        const bool scale = tl.kind == K::Scale || tl.kind == K::ScaleX || tl.kind == K::ScaleY;
        // Two entries are enough, as no bone kind has a stride above 2; the single-axis kinds read
        // only the first.
        const float identity[2] = {scale ? 1.f : 0.f, scale ? 1.f : 0.f};
        applyValues(skeleton, tl, identity);
        return;
    }
    Slot& slot = skeleton.slots()[std::size_t(tl.target)];
    const SlotData& d = *slot.data;
    switch (tl.kind) {
        case K::Color:
            slot.color = d.color;
            break;
        case K::Rgb:
            slot.color = {d.color.r, d.color.g, d.color.b, slot.color.a};
            break;
        case K::Alpha:
            slot.color.a = d.color.a;
            break;
        case K::Attachment:
            slot.attachment =
                d.hasAttachment ? skeleton.getAttachment(tl.target, d.attachmentName) : nullptr;
            break;
        default:
            break;
    }
}

}  // namespace

float Curve::apply(float x) const {
    switch (type) {
        case CurveType::Linear:
            return x;
        case CurveType::Stepped:
            // Holds the earlier key's value for the whole span; keyAt moves to the next key once
            // its time is reached.
            return 0;
        case CurveType::Bezier:
            break;
    }
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // Solve Bx(s) = x: Newton from s = x converges in a few steps on these curves; where
    // the slope flattens or a step leaves the span, bisection (Bx is monotonic for handles
    // inside the span) takes over.
    float s = x;
    for (int i = 0; i < 8; ++i) {
        const float err = bezier(s, cx1, cx2) - x;
        if (std::abs(err) < 1e-6f) return bezier(s, cy1, cy2);
        const float r = 1 - s;
        // The derivative of Bx at s. A tiny or negative slope would throw the next step far off,
        // hence the break below.
        const float slope = 3 * r * r * cx1 + 6 * r * s * (cx2 - cx1) + 3 * s * s * (1 - cx2);
        if (slope < 1e-4f) break;
        s -= err / slope;
        if (s < 0 || s > 1) break;
    }
    float lo = 0, hi = 1;
    // Each pass halves the interval, so 24 of them pin s to about 6e-8.
    for (int i = 0; i < 24; ++i) {
        s = (lo + hi) / 2;
        if (bezier(s, cx1, cx2) < x)
            lo = s;
        else
            hi = s;
    }
    return bezier((lo + hi) / 2, cy1, cy2);
}

int Timeline::strideOf(Kind kind) {
    switch (kind) {
        case Kind::Translate:
        case Kind::Scale:
        case Kind::Shear:
            return 2;
        case Kind::Color:
            return 4;
        case Kind::Rgb:
            return 3;
        case Kind::Attachment:
            return 0;
        default:
            return 1;
    }
}

// upper_bound finds the first key later than t, and the one before it is in force. With times 0,
// 1, 2 and t = 1 the result is 1; among keys at equal times the last wins.
int Timeline::keyAt(float t) const {
    auto it = std::upper_bound(times.begin(), times.end(), t);
    return int(it - times.begin()) - 1;
}

bool Timeline::sample(float t, float* out) const {
    const int k = keyAt(t);
    if (k < 0) return false;
    // Values lie key by key: with a stride of 2, key 3 starts at index 6.
    const std::size_t base = std::size_t(k) * std::size_t(stride);
    // From the last key on its value is held, since there is no later key to blend with.
    if (std::size_t(k) + 1 >= times.size()) {
        for (int j = 0; j < stride; ++j) out[j] = values[base + std::size_t(j)];
        return true;
    }
    const float t0 = times[std::size_t(k)], t1 = times[std::size_t(k) + 1];
    // With keys at 1 and 3, t = 1.5 gives x = 0.25, so a linear change from 10 to 30 yields 15.
    const float x = t1 > t0 ? (t - t0) / (t1 - t0) : 1.f;
    for (int j = 0; j < stride; ++j) {
        const std::size_t i = base + std::size_t(j);
        const float v0 = values[i], v1 = values[i + std::size_t(stride)];
        out[j] = v0 + curves[i].apply(x) * (v1 - v0);
    }
    return true;
}

void Animation::apply(Skeleton& skeleton, float time, bool setupBeforeFirstKey) const {
    // Sized for Color, the widest kind; sample writes stride values, so a timeline's stride must
    // not exceed 4.
    float v[4];
    for (const Timeline& tl : timelines) {
        if (tl.kind == Timeline::Kind::Attachment) {
            const int k = tl.keyAt(time);
            if (k < 0) {
                if (setupBeforeFirstKey) resetToSetup(skeleton, tl);
                continue;
            }
            Slot& slot = skeleton.slots()[std::size_t(tl.target)];
            slot.attachment = tl.hasName[std::size_t(k)]
                                  ? skeleton.getAttachment(tl.target, tl.names[std::size_t(k)])
                                  : nullptr;
            continue;
        }
        if (tl.sample(time, v))
            applyValues(skeleton, tl, v);
        else if (setupBeforeFirstKey)
            resetToSetup(skeleton, tl);
    }
}

// AnimationState::apply calls this for replaced animations, so that properties the new one does
// not key lose their old values.
void Animation::resetKeyedToSetup(Skeleton& skeleton) const {
    for (const Timeline& tl : timelines) resetToSetup(skeleton, tl);
}

void Animation::forEachEvent(float from, float to,
                             const std::function<void(const EventKey&)>& fn) const {
    // Excluding from and including to lets adjoining steps report a key once: a key at 0.5 fires
    // in the step 0 to 0.5, not in 0.5 to 1.
    auto it = std::upper_bound(events.begin(), events.end(), from,
                               [](float t, const EventKey& e) { return t < e.time; });
    for (; it != events.end() && it->time <= to; ++it) fn(*it);
}

}  // namespace eng
