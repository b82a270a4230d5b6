// The models the editor shows: a level object's model as the game draws it, built light. In the
// game a model is many pieces (one body and renderer each, as it breaks along them); the editor
// only shows and moves it, so where the pieces are plain meshes, those of one look become one
// mesh, made once per template and shared by every copy (a big map holds thousands of a model).
#pragma once
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"

namespace EditModelLook {

// The template at `path` built under `parent` with only the components `keep` lets through; its
// plain pieces are a mesh for each look they share. Null when the template is missing or bad.
engine::SceneObject* Make(const std::string& path, engine::SceneObject* parent, engine::KeepComponent keep);

}  // namespace EditModelLook
