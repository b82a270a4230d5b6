// Readers of the value forms that templates and scenes use for colours and vectors.
#pragma once
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace engine {

// Reads "#RRGGBB[AA]" or [r, g, b(, a)] into out; false leaves out as it was.
bool ReadColor(const nlohmann::json& j, Color& out);
// [x, y] and [x, y, z] of numbers; false leaves out as it was.
bool ReadVector2(const nlohmann::json& j, Vector2& out);
bool ReadVector3(const nlohmann::json& j, Vector3& out);

}  // namespace engine
