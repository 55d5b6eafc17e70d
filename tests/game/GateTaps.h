// Answers (or not) the grown-ups' gate the way a finger does: taps on its keys, its close
// button, the back key.
#pragma once

#include <gtest/gtest.h>

#include "ParentalGate.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/testing/Harness.h"

namespace game::test {

// The gate's key or close button with this tag.
inline eng::MenuItem* gateItem(ParentalGate* gate, int tag) {
    if (!gate) return nullptr;
    eng::Node* panel = gate->getChildByTag(0)->getChildByTag(ParentalGate::kPanelTag);
    for (const auto& child : panel->getChildren())
        if (auto* menu = dynamic_cast<eng::Menu*>(child.get()))
            return menu->getChildByTag<eng::MenuItem>(tag);
    return nullptr;
}

// Taps the item with `tag` on the open gate and lets a frame pass; false with no gate.
inline bool tapGate(eng::Harness& harness, int tag) {
    eng::MenuItem* item = gateItem(ParentalGate::current(), tag);
    if (!item || !harness.tapNode(item)) return false;
    harness.step();
    return true;
}

// A key that is not the right one this round.
inline int wrongChoiceTag(const ParentalGate& gate) {
    return gate.getRightChoiceTag() == ParentalGate::kFirstChoiceTag
               ? ParentalGate::kFirstChoiceTag + 1
               : ParentalGate::kFirstChoiceTag;
}

// A grown-up's answer: the right key in every round. True when the gate was open and went.
inline bool answerGate(eng::Harness& harness) {
    for (int round = 0; round < ParentalGate::kRounds; ++round) {
        ParentalGate* gate = ParentalGate::current();
        if (!gate) return false;
        EXPECT_EQ(gate->getRound(), round);
        if (!tapGate(harness, gate->getRightChoiceTag())) return false;
    }
    return ParentalGate::current() == nullptr;
}

// The ways a gate that is open ends.
enum class GateEnd { Answered, Closed, WrongPick };

// Ends the open gate that way; false with no gate.
inline bool endGate(eng::Harness& harness, GateEnd end) {
    ParentalGate* gate = ParentalGate::current();
    if (!gate) return false;
    switch (end) {
        case GateEnd::Answered:
            return answerGate(harness);
        case GateEnd::Closed:
            return tapGate(harness, ParentalGate::kCloseTag);
        case GateEnd::WrongPick:
            return tapGate(harness, wrongChoiceTag(*gate));
    }
    return false;
}

}  // namespace game::test
