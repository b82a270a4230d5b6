// AudioClip: a sound held in memory as 32-bit float stereo at its own sample rate.
// AudioClip::Load("Sounds/Shot") reads assets/Sounds/Shot.wav (any format SDL_LoadWAV
// takes) and converts it; a missing or unreadable file gives null and one log line.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr int kMixFrequency = 44100;  // the output rate
    static constexpr int kChannels = 2;

    std::string name;
    // Interleaved stereo frames in the mixing format.
    std::vector<float> data;

    int samples() const { return static_cast<int>(data.size() / kChannels); }  // frames
    int frequency() const { return mFrequency; }
    int channels() const { return kChannels; }
    float length() const { return static_cast<float>(samples()) / mFrequency; }

    static std::shared_ptr<AudioClip> FromMono(const std::string& name, const std::vector<float>& mono, int frequency = kMixFrequency);
    // Decodes a WAV file's bytes; null with `error` set when SDL cannot read them.
    static std::shared_ptr<AudioClip> FromWav(const std::string& name, const void* bytes, size_t size, std::string* error = nullptr);
    // A resource path (cached). Null, logged once, when missing or unreadable.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    static void ClearCache();

private:
    int mFrequency = kMixFrequency;
};

}  // namespace engine
