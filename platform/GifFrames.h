// Animated GIFs: giflib decodes the frames (with their delays, transparency and disposal) into
// textures, and GifPlayer shows them one after the other on the RawImage of its object.
//   auto* player = obj->GetComponent<GifPlayer>();
//   player->fileName = "banner.gif"; player->pathBase = Application::persistentDataPath();
//   player->Init();
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

struct GifFrame {
    std::shared_ptr<engine::Texture2D> texture;  // the whole picture as it stands at this frame
    float delay = 0.1f;                          // seconds
};

struct GifAnimation {
    int width = 0, height = 0;
    std::vector<GifFrame> frames;
};

namespace GifFrames {
// Larger pictures are refused; frames past either of the other limits are dropped.
constexpr int kMaxSide = 4096;
constexpr size_t kMaxTotalPixels = size_t(16) << 20;
constexpr size_t kMaxFrames = 1000;

// None, with the reason in `error`, when the bytes are no GIF or hold no frame.
std::optional<GifAnimation> Decode(const uint8_t* data, size_t size, std::string* error = nullptr);
std::optional<GifAnimation> Load(const std::filesystem::path& file, std::string* error = nullptr);
}  // namespace GifFrames

class GifPlayer : public engine::Component {
    COMPONENT(GifPlayer)
public:
    std::string fileName;            // relative to pathBase unless absolute
    std::filesystem::path pathBase;  // empty: the assets root
    bool autoPlay = true;
    bool loop = true;

    // Loads the file and shows its first frame (playing it when autoPlay is set). A file that
    // cannot be read or decoded is logged and leaves the image as it was.
    bool Init();
    void Play() { mPlaying = !mAnimation.frames.empty(); }
    void Stop() { mPlaying = false; }
    bool isPlaying() const { return mPlaying; }
    int frameIndex() const { return mFrame; }
    const GifAnimation& animation() const { return mAnimation; }

    void Update() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

private:
    void ShowFrame(int index);

    GifAnimation mAnimation;
    int mFrame = 0;
    double mShown = 0;  // unscaled seconds the current frame has been shown
    bool mPlaying = false;
};
