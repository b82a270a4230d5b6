// Sounds by event key: game code names a key ("rain", a gun's Sound column), never a file.
// A resolver turns the key into clip, loop, delay and volume; the one the game installs reads
// the SoundTemplate table (Sound2DKey2AudioProxy::Install). A key the table lacks is logged
// and plays nothing.
//   SampleSound2D::PlayEffect("btn_click");
//   SampleSound2D::PlayBackground("rain", 0.5f);
#pragma once
#include <functional>
#include <map>
#include <string>

namespace engine {
class AudioSource;
class SceneObject;
}  // namespace engine

class SampleSound2D {
public:
    using EventKey2AudioInfo =
        std::function<void(const std::string& key, std::string& clipResName, bool& isLoop, float& delay, float& volume)>;
    using EventKey2AudioInfoNoParam = std::function<void(const std::string& key, std::string& clipResName)>;

    static inline EventKey2AudioInfo OnKey2Audio;
    static inline EventKey2AudioInfoNoParam OnKey2AudioNoParam;
    // The play id of the latest effect started for each key (0 before the first).
    static inline std::map<std::string, int> sSoundKeys;
    static inline std::map<std::string, int> s3DSoundKeys;

    static void PlayEffect(const std::string& key);
    // Loads the key's clip now, so its first play reads nothing.
    static void Preload(const std::string& key);
    // The key's clip with the caller's settings (no table check).
    static void PlayEffect(const std::string& key, bool isLoop, float delay, float volume);
    // A one-shot at obj's position.
    static void Play3DEffect(engine::SceneObject* obj, const std::string& key);
    static void StopEffect(const std::string& key);
    static void StopAllEffect();
    static bool IsEffectPlaying(const std::string& key);
    static float GetEffectTime(const std::string& key);
    static engine::AudioSource* QueryEffect(const std::string& key);
    static void PlayBackground(const std::string& key, float fadeInDuration);
    static void StopBackground();

    static bool IsSoundEffectMute();
    static void SetSoundEffectMute(bool mute);
    static bool IsBackgroundMute();
    static void SetBackgroundMute(bool mute);
};

// The resolver over the SoundTemplate table.
class Sound2DKey2AudioProxy {
public:
    static void OnKey2Audio(const std::string& key, std::string& clipResName, bool& isLoop, float& delay, float& volume);
    static void OnKey2AudioNoParam(const std::string& key, std::string& clipResName);
    // Sets both resolvers of SampleSound2D.
    static void Install();
};
