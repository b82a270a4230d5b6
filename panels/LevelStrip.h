// The five-map strip shared by the home menu and the level display: marks "level_<i>" with a
// "sp_over" child each, the group's end icon "sp_boss" and the "Level <n>" text.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine
class MapTemplate;

namespace LevelStrip {
// Hides every mark of the maps and lists them in order in `marks` (its room kept); sets the end
// icon from the last map's start codes (the last "1" or "2" wins; neither keeps the sprite).
void Reset(engine::SceneObject* root, const std::vector<MapTemplate*>& maps,
           std::vector<engine::Ref<engine::SceneObject>>& marks);
// Shows mark i exactly when i < level.
void ShowCleared(const std::vector<engine::Ref<engine::SceneObject>>& marks, int level);
// "Level <n>" for the map on the board; a level of 0 or less shows the stored campaign level.
void SetLevelText(engine::Text* text, int level);
// The fill as a whole percentage: "99%".
std::string Percent(float fill);
}  // namespace LevelStrip
