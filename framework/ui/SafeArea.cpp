#include "framework/ui/SafeArea.h"

#include <algorithm>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

REGISTER_COMPONENT(SafeArea);

float SafeArea::TopInset(float screenHeight, float safeHeight) {
    float inset = (screenHeight - safeHeight) * 0.5f;
    // 23 px of the cut-out may overlap the panel; a small cut-out never raises the edge.
    return std::max(inset - 23.0f, 0.0f);
}

void SafeArea::Start() {
    float inset = TopInset(static_cast<float>(Screen::height()), Screen::safeArea().height);
    if (inset <= 0) return;
    RectTransform* rt = RectTransform::Of(gameObject());
    Vector2 top = rt->offsetMax();
    rt->SetOffsetMax({top.x, top.y - inset});
}
