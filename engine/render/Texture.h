// Textures: Texture2D holds RGBA8 pixels in memory (rows bottom-up, as GL and the engine's
// screen coordinates have them); RenderTexture is a GPU target a camera can draw into.
// Texture2D::Load("Textures/Wood") reads assets/Textures/Wood.png (or .jpg) through stb_image;
// a missing or unreadable file gives a magenta placeholder and one log line, never null.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    int width() const { return mWidth; }
    int height() const { return mHeight; }

    // Renderer-owned GPU copy; released with the texture.
    struct GpuData {
        virtual ~GpuData() = default;
    };
    mutable std::shared_ptr<GpuData> gpu;

protected:
    int mWidth = 0, mHeight = 0;
};

class Texture2D : public Texture {
public:
    Texture2D() = default;
    Texture2D(int width, int height, Color fill = Color::clear());

    bool isPlaceholder = false;
    void Resize(int width, int height);
    Color GetPixel(int x, int y) const;  // clamped to the edges
    void SetPixel(int x, int y, Color c);
    const std::vector<uint8_t>& rawData() const { return mPixels; }  // RGBA8, width * height * 4
    void SetRawData(int width, int height, std::vector<uint8_t> rgba);
    // Call after SetPixel: the renderer uploads the pixels again.
    void Apply() { ++mVersion; }
    uint64_t version() const { return mVersion; }

    // Decodes PNG/JPEG/... bytes; false (pixels unchanged) when they do not decode.
    bool LoadImage(const uint8_t* data, size_t size);
    std::vector<uint8_t> EncodeToPNG() const;
    // Writes a PNG through a temporary file flushed and renamed into place (FileWrite); false
    // with a log line, and the reason in `error`, on failure.
    bool SavePNG(const std::filesystem::path& file, std::string* error = nullptr) const;

    // A resource path under the assets root (cached). Never null.
    static std::shared_ptr<Texture2D> Load(const std::string& path);
    static std::shared_ptr<Texture2D> Placeholder(const std::string& forPath);
    static std::shared_ptr<Texture2D> White();
    static void ClearCache();

private:
    std::vector<uint8_t> mPixels;
    uint64_t mVersion = 1;
};

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24) : depth(depthBits) {
        mWidth = width;
        mHeight = height;
    }
    int depth;
    // The colour of the last frame drawn into it, read back from the GPU (empty when none).
    std::shared_ptr<Texture2D> ReadPixels() const;
};

}  // namespace engine
