/*
 * Joins a name to one of four fixed folders and loads the result through Load, which keeps nothing
 * itself between calls.
 */
#include "framework/ui/UGUITexture.h"

#include "engine/core/Resources.h"

using namespace engine;

// The file is located first under the three image extensions, so callers can test the result for
// null.
UGUITexture::TexturePtr UGUITexture::Load(const std::string& path) {
    // The texture loader gives a placeholder for a missing file; callers here want none.
    if (Resources::Locate(path, {".png", ".jpg", ".jpeg"}).empty())
        return nullptr;
    return Texture2D::Load(path);
}

UGUITexture::TexturePtr UGUITexture::Getexture(const std::string& name) { return Load("UI/Texture/" + name); }
UGUITexture::TexturePtr UGUITexture::GetFlagTexture(const std::string& name) { return Load("UI/Textures/Flag/" + name); }
UGUITexture::TexturePtr UGUITexture::GetLineTexture(const std::string& name) { return Load("UI/Texture/Line/" + name); }
UGUITexture::TexturePtr UGUITexture::GetPenTexture(const std::string& name) { return Load("UI/Texture/Pen/" + name); }
