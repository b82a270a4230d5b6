/*
 * Fills in a level strip found by child names under a root the caller passes in. Reset builds the
 * list of marks that ShowCleared later switches, so Reset has to run first and again whenever the
 * group of maps changes. The text helpers stand alone and keep no state.
 */
#include "panels/LevelStrip.h"

#include "archive/GameArchives.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/StringTemplate.h"

using namespace engine;

namespace LevelStrip {

void Reset(SceneObject* root, const std::vector<MapTemplate*>& maps, std::vector<Ref<SceneObject>>& marks) {
    marks.clear();
    for (size_t i = 0; i < maps.size(); ++i) {
        SceneObject* level = QelUtils::FindGameObjectByNameInAllChildren(root, "level_" + std::to_string(i));
        SceneObject* over = level ? QelUtils::FindGameObjectByNameInAllChildren(level, "sp_over") : nullptr;
        if (over) over->SetActive(false);
        // A missing mark still takes an entry, an empty one, so index i stays map i; ShowCleared
        // skips it.
        marks.emplace_back(over);
    }
    if (maps.empty() || !maps.back()) return;
    std::string sprite;
    const std::string& codes = maps.back()->GameStartManage;
    // The "<=" lets an empty string or a trailing comma give one empty code, which matches
    // nothing. "1,3,2" ends as "Level_gift".
    for (size_t start = 0; start <= codes.size();) {
        size_t end = codes.find(',', start);
        if (end == std::string::npos) end = codes.size();
        const std::string code = codes.substr(start, end - start);
        if (code == "1") sprite = "Level_boss";
        if (code == "2") sprite = "Level_gift";
        start = end + 1;
    }
    auto* boss = QelUtils::FindComponent<Image>(root, "sp_boss");
    if (boss && !sprite.empty()) boss->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, sprite);
}

void ShowCleared(const std::vector<Ref<SceneObject>>& marks, int level) {
    for (int i = 0; i < static_cast<int>(marks.size()); ++i)
        if (SceneObject* o = marks[i].get()) o->SetActive(i < level);
}

void SetLevelText(Text* text, int level) {
    if (!text) return;
    const StringTemplate* row = StringTemplate::Tem(std::string("@1008"));
    const int shown = level > 0 ? level : GameArchives::LevelIndex();
    text->SetText((row ? row->text : std::string("@1008")) + " " + std::to_string(shown));
}

// The cast cuts rather than rounds: 0.999 gives "99%", so "100%" needs a full bar.
std::string Percent(float fill) { return std::to_string(static_cast<int>(fill * 100)) + "%"; }

}  // namespace LevelStrip
