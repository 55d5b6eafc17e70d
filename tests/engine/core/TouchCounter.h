// A layer for tests that claims every touch and counts the ones that reach it.
#pragma once

#include "engine/scene/Layer.h"

struct TouchCounter : eng::Layer {
    int began = 0;
    TouchCounter() { setTouchEnabled(true); }
    bool onTouchBegan(eng::Touch*, eng::Event*) override {
        ++began;
        return true;
    }
};
