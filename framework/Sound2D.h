// The audio sources behind sounds by key, on the run-long application object:
// Sound2D holds one music source and a growing pool of 2D effect sources, Sound3D plays
// positional one-shots on objects of their own. Both hand out play ids (from 1, never reused);
// an id whose sound has ended finds nothing playing. Two stored switches, "IsSoundEffectMute" and
// "IsBackgroundMute" (1 = muted), apply to every source.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}

// Playing sounds by id, in the order they started (ids only grow): no allocation per sound.
using SoundIds = std::vector<std::pair<int, engine::Ref<engine::AudioSource>>>;

class Sound2D : public engine::Component {
    COMPONENT(Sound2D)
public:
    static int PlayEffect(const std::string& clipResName) { return PlayEffect(clipResName, false, 0.0f, 1.0f); }
    static int PlayEffect(const std::string& clipResName, float delay) { return PlayEffect(clipResName, false, delay, 1.0f); }
    static int PlayEffect(const std::string& clipResName, bool isLoop, float delay, float volume);
    // At least `count` effect sources made, so sounds played together find one free.
    static void ReserveEffectSources(size_t count);
    static void StopEffect(int id);
    static void StopAllEffect();
    static bool IsEffectPlaying(int id);
    static float GetEffectTime(int id);
    // The source while the sound plays; null once it has ended (for 3D too).
    static engine::AudioSource* QueryEffect(int id);

    // Looping music; the same clip already playing is not restarted. The volume rises from 0
    // over fadeInDuration seconds of game time.
    static void PlayBackground(const std::string& clipResName, float volume, float fadeInDuration);
    static void StopBackground();
    static engine::AudioSource* BackgroundSource() { return sAudioBackgroundSource.get(); }
    static const std::string& LastClipResName() { return sLastClipResName; }

    static bool IsSoundEffectMute();
    static void SetSoundEffectMute(bool mute);
    static bool IsBackgroundMute();
    static void SetBackgroundMute(bool mute);

    static Sound2D* Instance() { return _instance.get(); }

    void Awake() override;
    void Update() override;

private:
    static Sound2D& Host();
    // The slot whose source carries `id` (the slot count if none), and that source.
    static size_t SlotOf(int id);
    static engine::AudioSource* SourceOf(int id);

    static inline engine::Ref<Sound2D> _instance;
    static inline bool sFirstReadSoundEffectMute = true, sIsSoundEffectMute = false;
    static inline bool sFirstReadBackgroundMute = true, sIsBackgroundMute = false;
    static inline engine::Ref<engine::AudioSource> sAudioBackgroundSource;
    static inline std::string sLastClipResName;
    static inline std::vector<engine::Ref<engine::AudioSource>> sAudioEffectSourceBuffer;
    static inline std::vector<int> sEffectIds;  // the id of each source's last sound (0: none)
    static inline size_t sNextEffectSource = 0;  // where the search for a free source starts
    static inline int sAutomaticId = 0;
    // The music's volume ramp.
    static inline float sFadeTarget = 0.0f, sFadeDuration = 0.0f, sFadeElapsed = 0.0f;
    static inline bool sFading = false;

};

class Sound3D : public engine::Component {
    COMPONENT(Sound3D)
public:
    static int PlayEffect(engine::SceneObject* playobj, const std::string& clipResName) {
        return PlayEffect(playobj, clipResName, false, 0.0f, 1.0f);
    }
    static int PlayEffect(engine::SceneObject* playobj, const std::string& clipResName, float delay) {
        return PlayEffect(playobj, clipResName, false, delay, 1.0f);
    }
    // A new object at playobj's position (not under it) plays the clip; 0 when playobj is null.
    static int PlayEffect(engine::SceneObject* playobj, const std::string& clipResName, bool isLoop, float delay,
                          float volume);
    static void StopEffect(int id);
    static void StopAllEffect();
    static bool IsEffectPlaying(int id);
    static float GetEffectTime(int id);
    static engine::AudioSource* QueryEffect(int id);
    // Moves the ear from the application object (and the last object given here) to obj.
    static void SetAudioListener(engine::SceneObject* obj);

    static Sound3D* Instance() { return _instance.get(); }

    void Awake() override;
    void Update() override;

private:
    static void EnsureHost();

    static inline engine::Ref<engine::AudioListener> _listener;
    static inline engine::Ref<Sound3D> _instance;
    static inline SoundIds sAudioEffectSources;
    static inline int sAutomaticId = 0;

};
