// UGUIAtlas: sprites of the two UI atlases "UI/Game" and "UI/Parking", each fetched from its
// atlas once per run (a missing one stays null).
//   auto icon = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, "gun_3");
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/ui/Sprite.h"

class UGUIAtlas {
public:
    enum class AtlasType { Game = 0, Parking = 1 };
    struct SpriteAtlasInfo {
        std::shared_ptr<const engine::SpriteAtlas> spriteAtlas;
        std::map<std::string, std::shared_ptr<const engine::Sprite>> sprites;
    };

    static std::shared_ptr<const engine::Sprite> GetSprite(AtlasType type, const std::string& name);
    static const char* AtlasName(AtlasType type);
    static void Clear() { atlas.clear(); }

    static inline std::map<AtlasType, SpriteAtlasInfo> atlas;
};
