// Fades the node from the opacity it has at the start to a given one (0..255).
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include <cstdint>

#include "engine/action/ActionInterval.h"

namespace eng {

class FadeTo : public ActionInterval {
  public:
    static RefPtr<FadeTo> create(float duration, std::uint8_t opacity) {
        return make<FadeTo>(duration, opacity);
    }
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), to_(opacity) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, to_); }

    // One colour channel at progress t, exactly `to` at t = 1 (shared with TintTo).
    static std::uint8_t mixChannel(std::uint8_t from, std::uint8_t to, float t);

  protected:
    std::uint8_t to_;
    std::uint8_t from_ = 255;
};

}  // namespace eng
