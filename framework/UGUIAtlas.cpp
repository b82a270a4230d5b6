/*
 * Fills two cache levels on demand: the atlas by type, then the sprite by name.
 */
#include "framework/UGUIAtlas.h"

using namespace engine;

const char* UGUIAtlas::AtlasName(AtlasType type) { return type == AtlasType::Parking ? "Parking" : "Game"; }

std::shared_ptr<const Sprite> UGUIAtlas::GetSprite(AtlasType type, const std::string& name) {
    auto it = atlas.find(type);
    if (it == atlas.end()) {
        it = atlas.emplace(type, SpriteAtlasInfo{SpriteAtlas::Load(std::string("UI/") + AtlasName(type)), {}}).first;
    }
    SpriteAtlasInfo& info = it->second;
    auto found = info.sprites.find(name);
    if (found == info.sprites.end()) {
        // An atlas that came back null is cached too, so names asked of it are stored as null
        // without another load.
        std::shared_ptr<const Sprite> sprite = info.spriteAtlas ? info.spriteAtlas->GetSprite(name) : nullptr;
        found = info.sprites.emplace(name, std::move(sprite)).first;
    }
    return found->second;
}
