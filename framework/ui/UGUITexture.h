// UGUITexture: textures by name from the fixed UI folders; null when there is no such file.
// The flag folder is "UI/Textures/Flag" (plural), the others "UI/Texture/...".
#pragma once
#include <memory>
#include <string>

#include "engine/render/Texture.h"

class UGUITexture {
public:
    using TexturePtr = std::shared_ptr<engine::Texture2D>;
    static TexturePtr Getexture(const std::string& name);
    static TexturePtr GetFlagTexture(const std::string& name);
    static TexturePtr GetLineTexture(const std::string& name);
    static TexturePtr GetPenTexture(const std::string& name);
    // The texture at a resource path, or null when the file is missing.
    static TexturePtr Load(const std::string& path);
};
