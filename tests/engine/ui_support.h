// Helpers for the UI tests: a screen-space canvas and elements placed on it.
#pragma once
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "support/EngineTest.h"

namespace ui_test {

using namespace engine;

// A root overlay canvas filling an 800 x 600 screen at scale 1.
inline Canvas* MakeCanvas(const char* name = "Canvas") {
    Screen::SetSize(800, 600);
    SceneObject* o = SceneObject::Create(name);
    auto* c = o->AddComponent<Canvas>();
    c->Refresh();
    return c;
}

// An element of `size` with its centre at `center` (canvas pixels from the bottom-left),
// anchored to the parent's bottom-left corner.
inline RectTransform* MakeRect(SceneObject* parent, const char* name, Vector2 center, Vector2 size) {
    SceneObject* o = SceneObject::Create(name, parent);
    auto* rt = RectTransform::Of(*o);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(center);
    return rt;
}

inline Image* MakeImage(SceneObject* parent, const char* name, Vector2 center, Vector2 size) {
    return MakeRect(parent, name, center, size)->gameObject().AddComponent<Image>();
}

}  // namespace ui_test
