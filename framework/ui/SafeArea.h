// SafeArea: lowers its rectangle's top edge below the display cut-out when it starts; the
// bottom edge stays.
#pragma once
#include "engine/core/Component.h"

class SafeArea : public engine::Component {
    COMPONENT(SafeArea)
public:
    // Pixels the top edge comes down for a screen of this height and safe-area height.
    static float TopInset(float screenHeight, float safeHeight);
    void Start() override;
};
