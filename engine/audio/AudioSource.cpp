/*
 * Passes what a source or listener is asked on to the shared mixer, which holds the playing state;
 * the components keep the settings it reads. Starting a sound creates the mixer if needed, while
 * stops and queries leave it uncreated. The mixer's voices point back at their source, so a source
 * takes them out before it goes away.
 */
#include "engine/audio/AudioSource.h"

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Instances.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"

namespace engine {

REGISTER_COMPONENT(AudioSource);
REGISTER_COMPONENT(AudioListener);

AudioSource::~AudioSource() { Stop(); }

void AudioSource::Play() { PlayDelayed(0.0f); }

void AudioSource::PlayDelayed(float delay) {
    // An inactive or disabled source ignores the call; nothing is queued for when it is enabled.
    if (isActiveAndEnabled()) AudioSystem::Instance().Start(this, clip, false, 1.0f, delay);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (isActiveAndEnabled()) AudioSystem::Instance().Start(this, std::move(oneShot), true, volumeScale, 0.0f);
}

// Queries and stops need no mixer when none was ever made (or it is gone at exit).
void AudioSource::Stop() {
    if (auto* system = AudioSystem::IfAlive()) system->StopSource(this);
}
void AudioSource::Pause() {
    if (auto* system = AudioSystem::IfAlive()) system->PauseSource(this, true);
}
void AudioSource::UnPause() {
    if (auto* system = AudioSystem::IfAlive()) system->PauseSource(this, false);
}
bool AudioSource::isPlaying() const {
    auto* system = AudioSystem::IfAlive();
    return system && system->IsPlaying(this);
}
float AudioSource::time() const {
    auto* system = AudioSystem::IfAlive();
    return system ? system->TimeOf(this) : 0.0f;
}
void AudioSource::SetTime(float seconds) {
    if (auto* system = AudioSystem::IfAlive()) system->SetTimeOf(this, seconds);
}

void AudioSource::OnEnable() {
    // Runs at each enabling, not just the first, and from the start of the clip, since disabling
    // dropped the old voice.
    if (playOnAwake && clip) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    // A missing or non-string "clip" keeps the present one, but a path that fails to load sets
    // null. The other fields likewise default to their current values.
    if (auto it = j.find("clip"); it != j.end() && it->is_string()) clip = AudioClip::Load(it->get<std::string>());
    volume = j.value("volume", volume);
    pitch = j.value("pitch", pitch);
    loop = j.value("loop", loop);
    mute = j.value("mute", mute);
    playOnAwake = j.value("playOnAwake", playOnAwake);
    spatialBlend = j.value("spatialBlend", spatialBlend);
    minDistance = j.value("minDistance", minDistance);
    maxDistance = j.value("maxDistance", maxDistance);
    if (j.value("rolloffMode", std::string()) == "Linear") rolloffMode = AudioRolloffMode::Linear;
}

float AudioListener::volume() { return AudioSystem::Instance().listenerVolume; }
// The mixer multiplies this in as it mixes, whereas the pause flag below reaches playing voices
// when their gains are next set, at the end of the frame.
void AudioListener::SetVolume(float v) { AudioSystem::Instance().listenerVolume = Mathf::Clamp01(v); }
bool AudioListener::pause() { return AudioSystem::Instance().listenerPause; }
void AudioListener::SetPause(bool paused) { AudioSystem::Instance().listenerPause = paused; }

AudioListener::AudioListener() { Instances<AudioListener>::Add(this); }
AudioListener::~AudioListener() { Instances<AudioListener>::Remove(this); }

AudioListener* AudioListener::active() {
    return Instances<AudioListener>::First([](AudioListener*) { return true; });
}

}  // namespace engine
