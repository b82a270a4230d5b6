// AudioSource plays clips; AudioListener is the ear 3D sources are heard from, and carries
// the global volume and pause. Sources stop when disabled or destroyed.
// 3D (spatialBlend 1): gain falls off with the distance to the listener past minDistance
// (logarithmic: minDistance / distance; linear: to 0 at maxDistance) and pans by direction.
// Data: {"type":"AudioSource","clip":"Sounds/Rain","loop":true,"volume":0.5,"pitch":1,
//        "playOnAwake":false,"mute":false,"spatialBlend":0,"minDistance":1,"maxDistance":500}
#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

enum class AudioRolloffMode { Logarithmic, Linear };

class AudioSource : public Component {
    COMPONENT(AudioSource)
public:
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;  // playback speed, 0..3
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    bool ignoreListenerPause = false;
    float spatialBlend = 0.0f;  // 0: 2D, 1: fully 3D
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

    // Starts `clip` from the beginning (restarting it when it plays).
    void Play();
    // Starts `clip` after `delay` seconds.
    void PlayDelayed(float delay);
    // Plays another clip over whatever plays, at volume * volumeScale; Stop ends it too.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();
    // True while the clip or a one-shot plays or waits for its delay.
    bool isPlaying() const;
    // Seconds into the clip started by Play (0 while waiting for a delay).
    float time() const;
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    friend class AudioSystem;
    // The mixer's voices of this source not finished yet, counted under the mixer's lock, so
    // that asking whether it plays looks at no list.
    mutable int mSounding = 0;
};

class AudioListener : public Component {
    COMPONENT(AudioListener)
public:
    AudioListener();
    ~AudioListener() override;

    // Global volume over every source, 0..1.
    static float volume();
    static void SetVolume(float v);
    // Pauses every source that does not ignore the listener pause.
    static bool pause();
    static void SetPause(bool paused);
    // The listener 3D sources are heard from: the first active, enabled one.
    static AudioListener* active();
};

}  // namespace engine
