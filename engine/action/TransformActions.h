// The actions on a node's geometry: move, jump, scale, rotate. The "By" kinds add to what
// other actions do at the same time; every one ends exactly on its end value.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"

namespace eng {

// Moves the node by an offset. Several at once add up; the end is exactly start + offset.
class MoveBy : public ActionInterval {
  public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta) {
        return make<MoveBy>(duration, delta);
    }
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, delta_); }

  protected:
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

// Moves the node to a position, ending exactly on it.
class MoveTo : public ActionInterval {
  public:
    static RefPtr<MoveTo> create(float duration, Vec2 position) {
        return make<MoveTo>(duration, position);
    }
    MoveTo(float duration, Vec2 position) : ActionInterval(duration), end_(position) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, end_); }

  private:
    Vec2 end_;
    Vec2 start_;
};

// Hops `jumps` times along parabolas of `height` while moving by an offset; ends exactly on
// start + offset.
class JumpBy : public ActionInterval {
  public:
    static RefPtr<JumpBy> create(float duration, Vec2 delta, float height, int jumps) {
        return make<JumpBy>(duration, delta, height, jumps);
    }
    JumpBy(float duration, Vec2 delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, delta_, height_, jumps_); }

  protected:
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_;
    Vec2 previous_;
};

// Hops to a position (see JumpBy), ending exactly on it.
class JumpTo : public JumpBy {
  public:
    static RefPtr<JumpTo> create(float duration, Vec2 position, float height, int jumps) {
        return make<JumpTo>(duration, position, height, jumps);
    }
    JumpTo(float duration, Vec2 position, float height, int jumps)
        : JumpBy(duration, {}, height, jumps), end_(position) {}
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override { return create(duration_, end_, height_, jumps_); }

  private:
    Vec2 end_;
};

// Scales the node to a scale (uniform or per axis), ending exactly on it.
class ScaleTo : public ActionInterval {
  public:
    static RefPtr<ScaleTo> create(float duration, float scale) {
        return make<ScaleTo>(duration, scale, scale);
    }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy) {
        return make<ScaleTo>(duration, sx, sy);
    }
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, endX_, endY_); }

  protected:
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
  public:
    static RefPtr<ScaleBy> create(float duration, float factor) {
        return make<ScaleBy>(duration, factor, factor);
    }
    static RefPtr<ScaleBy> create(float duration, float fx, float fy) {
        return make<ScaleBy>(duration, fx, fy);
    }
    ScaleBy(float duration, float fx, float fy)
        : ScaleTo(duration, fx, fy), factorX_(fx), factorY_(fy) {}
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override { return create(duration_, factorX_, factorY_); }

  private:
    float factorX_, factorY_;
};

// Turns the node the shorter way round to an angle and ends on exactly that angle.
class RotateTo : public ActionInterval {
  public:
    static RefPtr<RotateTo> create(float duration, float degrees) {
        return make<RotateTo>(duration, degrees);
    }
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, end_); }

  private:
    float end_;
    float start_ = 0;
    float diff_ = 0;
};

// Turns the node by an angle (degrees, clockwise-positive).
class RotateBy : public ActionInterval {
  public:
    static RefPtr<RotateBy> create(float duration, float degrees) {
        return make<RotateBy>(duration, degrees);
    }
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, delta_); }

  private:
    float delta_;
    float start_ = 0;
};

}  // namespace eng
