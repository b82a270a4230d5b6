// Material: how a renderer's surface looks — colour, texture with tiling, transparency,
// lit or unlit. Renderers share materials; Renderer::material() gives the renderer its own copy.
// Data form (inline in a MeshRenderer or a file assets/<path>.material.json):
//   {"color": "#FF3030" or [r,g,b,a], "texture": "Textures/Wood", "tiling": [x,y], "offset": [x,y],
//    "transparent": false, "additive": false, "unlit": false, "emission": "#000000", "smoothness": 0, "renderQueue": 2000}
#pragma once
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/JsonRead.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

enum class BlendMode { Opaque, Transparent, Additive };

class Material {
public:
    std::string name = "Default";
    Color color = Color::white();
    Color emission = Color::black();
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureScale{1, 1};
    Vector2 mainTextureOffset{0, 0};
    BlendMode blend = BlendMode::Opaque;
    bool lit = true;
    float smoothness = 0.0f;  // 0 matte .. 1 glossy: the size and strength of the light's highlight
    int renderQueue = -1;  // -1: 2000 for opaque, 3000 for blended
    bool isPlaceholder = false;

    bool transparent() const { return blend != BlendMode::Opaque; }
    int queue() const { return renderQueue >= 0 ? renderQueue : (transparent() ? 3000 : 2000); }

    // Named properties as shaders name them: "_Color" / "_TintColor" / "_MainColor" read and
    // write `color`, "_EmissionColor" `emission`; other names are kept for the game to read back.
    void SetColor(const std::string& property, Color c);
    Color GetColor(const std::string& property) const;
    void SetFloat(const std::string& property, float v) { mFloats[property] = v; }
    float GetFloat(const std::string& property) const;
    bool HasProperty(const std::string& property) const;

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    // Reads the data form over the current values; bad fields are logged against `origin`.
    void Read(const nlohmann::json& j, const std::string& origin);
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, const std::string& origin);
    // assets/<path>.material.json (cached); a missing file gives a magenta placeholder.
    static std::shared_ptr<Material> Load(const std::string& path);
    // A string is a path to Load, an object is read inline; anything else gives the default.
    // `document`: the document `field` lives in, if any (a kept entry of it is known by its place
    // alone while the document lives).
    static std::shared_ptr<Material> FromField(const nlohmann::json& field, const std::string& origin,
                                               const std::shared_ptr<const nlohmann::json>& document = nullptr);
    static std::shared_ptr<Material> Default();
    static std::shared_ptr<Material> Placeholder(const std::string& forPath);
    static void ClearCache();

private:
    std::map<std::string, Color> mColors;
    std::map<std::string, float> mFloats;
};


}  // namespace engine
