// A named skeleton animation: keyed timelines for bones (rotate, translate, scale,
// shear) and slots (attachment, colour), with linear, stepped and Bezier curves, and
// an event timeline. Applying one poses a skeleton at an animation time and changes no
// other state. Depends on Skeleton for the pose it writes. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Skeleton;

enum class CurveType : std::uint8_t { Linear, Stepped, Bezier };

// The span from one key to the next; Bezier handles are normalised to the span
// (x = share of the time, y = share of the value change).
struct Curve {
    CurveType type = CurveType::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    // Share of the value change at share x of the time span.
    float apply(float x) const;
};

struct Timeline {
    enum class Kind : std::uint8_t {
        Rotate,
        Translate,
        Scale,
        Shear,  // bone, values relative to the setup pose
        TranslateX,
        TranslateY,
        ScaleX,
        ScaleY,
        ShearX,
        ShearY,
        Color,
        Rgb,
        Alpha,       // slot colour, absolute
        Attachment,  // slot attachment by name, never interpolated
    };

    Kind kind = Kind::Rotate;
    int target = 0;  // bone or slot index
    int stride = 1;  // values per key
    std::vector<float> times;
    std::vector<float> values;          // times.size() * stride
    std::vector<Curve> curves;          // times.size() * stride: key k to key k+1
    std::vector<std::string> names;     // attachment keys
    std::vector<std::uint8_t> hasName;  // 0 where a key clears the slot

    static int strideOf(Kind kind);
    bool isBoneTimeline() const { return kind < Kind::Color; }
    // Values at time t into out[stride]; false before the first key.
    bool sample(float t, float* out) const;
    // The key in force at t (the last with time <= t), or -1 before the first.
    int keyAt(float t) const;
};

struct EventKey {
    float time = 0;
    int event = 0;  // index into SkeletonData::events
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1, balance = 0;
};

class Animation {
  public:
    std::string name;
    float duration = 0;  // seconds: the last key of any timeline
    std::vector<Timeline> timelines;
    std::vector<EventKey> events;  // sorted by time

    // Poses `skeleton` at `time`. Before a timeline's first key its property goes back to
    // the setup pose when setupBeforeFirstKey (the lowest track), else is left alone.
    void apply(Skeleton& skeleton, float time, bool setupBeforeFirstKey) const;
    // Puts every property this animation keys back to the setup pose.
    void resetKeyedToSetup(Skeleton& skeleton) const;
    // Event keys with from < time <= to (from < 0 includes keys at 0), in time order.
    void forEachEvent(float from, float to, const std::function<void(const EventKey&)>& fn) const;
};

}  // namespace eng
