// The rows of the editor's map lists (EditMapLis and its Hell twin, MapLis): copies of a list's
// row template "GardeModel", each showing a map's key on its child "Text", whose button picks it.
#pragma once
#include <functional>
#include <string>

#include "engine/Engine.h"

namespace MapRowView {
// A shown copy of `model` under `content`; null (logged) when either is missing.
engine::SceneObject* Make(engine::RectTransform* model, engine::RectTransform* content);
// Shows `key` on the view's "Text" and makes its button call `pick`, and nothing else.
void Bind(engine::SceneObject* view, const std::string& key, std::function<void()> pick);
}  // namespace MapRowView
