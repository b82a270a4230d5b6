// Sprites: a named rectangle over a texture image, or a flat colour with a label where no art
// exists. Atlases are JSON resources listing named sprites over one image:
//   {"image": "UI/Atlas/Game.png", "size": [1024, 1024],
//    "sprites": [{"name": "num_7", "rect": [0, 0, 64, 64], "border": [0, 0, 0, 0], "pivot": [0.5, 0.5]},
//                {"name": "sp_star_on", "color": "#FFD000", "label": "*", "size": [64, 64]}]}
// "rect" is in pixels from the image's bottom-left; "image" is a path under the assets root that
// the renderer loads. A sprite with its own "image" and "imageSize" lies on that sheet instead. Sprite::Find("UI/Atlas/Game/num_7") names the atlas and the sprite at once.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Sprite {
    std::string name;
    std::string texture;      // image path under the assets root; empty for a flat sprite
    Vector2 textureSize;      // the image's pixel size
    Rect rect;                // pixels in the image
    Vector4 border;           // left, bottom, right, top, for sliced drawing
    Vector2 pivot{0.5f, 0.5f};
    Color color = Color::white();  // the fill of a flat sprite
    std::string label;        // drawn over a flat sprite
    float pixelsPerUnit = 100.0f;

    bool flat() const { return texture.empty(); }
    // Texture coordinates (0..1, origin bottom-left) of the rect.
    Rect uv() const;

    // "Atlas/Path/spriteName": the sprite from that atlas; null (logged once) when missing.
    static std::shared_ptr<const Sprite> Find(const std::string& atlasAndName);
    // A flat sprite made in code.
    static std::shared_ptr<const Sprite> Flat(const std::string& name, Color color, Vector2 size, std::string label = {});
};

class SpriteAtlas {
public:
    // The atlas resource (cached); null (logged once) when missing or malformed.
    static std::shared_ptr<const SpriteAtlas> Load(const std::string& path);
    static void ClearCache();

    const std::string& path() const { return mPath; }
    const std::string& image() const { return mImage; }
    // Null, logged once per name, when the atlas has no such sprite.
    std::shared_ptr<const Sprite> GetSprite(const std::string& name) const;
    std::vector<std::string> SpriteNames() const;

private:
    std::string mPath, mImage;
    std::map<std::string, std::shared_ptr<const Sprite>> mSprites;
};

}  // namespace engine
