// CloneRow: a copy of a list's row template, with its "@dddd" labels filled. A clone is built
// afresh from the template, so its labels are empty until filled again: every list that clones
// a row makes it here.
//   SceneObject* row = QelUtils::CloneRow(*model, &content);
#pragma once
#include "engine/core/SceneObject.h"

namespace QelUtils {
engine::SceneObject* CloneRow(engine::SceneObject& model, engine::SceneObject* parent);
}  // namespace QelUtils
