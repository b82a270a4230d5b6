/*
 * Plays sounds by key: a resolver callback turns the key into a clip name and settings, which go
 * on to Sound2D or Sound3D. Sound2DKey2AudioProxy::Install supplies resolvers that read the sound
 * table, and has to run before the first play unless others are set. The key maps remember the
 * latest sound id for each key, and the 2D stop and query methods work from that id.
 */
#include "framework/SampleSound2D.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "framework/Sound2D.h"
#include "framework/tables/SoundTemplate.h"

using namespace engine;

namespace {

constexpr const char* kNoResolver = "必须做一个Key转audio信息的代理！";

// Checked ahead of the resolver because the table resolver silently leaves its outputs alone for
// an unknown key.
bool InTable(const std::string& key) {
    if (SoundTemplate::Tem(key)) return true;
    Log::Warning(Str("确认音效配置表！key不存在", key));
    return false;
}

struct AudioInfo {
    std::string clip;
    bool isLoop = false;
    float delay = 0.0f, volume = 1.0f;
};

// What a key plays, filled again for each sound (its clip name keeps its room).
AudioInfo& Info() {
    // One shared object, so the reference from an earlier call is refilled by the next: finish
    // with it before resolving another key. Resetting every field keeps one sound's settings from
    // leaking into the next when a resolver sets only some of them.
    static AudioInfo info;
    info.clip.clear();
    info.isLoop = false;
    info.delay = 0.0f;
    info.volume = 1.0f;
    return info;
}

// The key's clip and settings through the installed resolver; false (logged) without one.
bool Resolve(const std::string& key, AudioInfo& info) {
    if (!SampleSound2D::OnKey2Audio) {
        Log::Error(kNoResolver);
        return false;
    }
    SampleSound2D::OnKey2Audio(key, info.clip, info.isLoop, info.delay, info.volume);
    return true;
}

// Looks up without inserting; 0 stands for no sound.
int LatestId(const std::map<std::string, int>& keys, const std::string& key) {
    auto it = keys.find(key);
    return it == keys.end() ? 0 : it->second;
}

}  // namespace

void SampleSound2D::PlayEffect(const std::string& key) {
    // A std::map reference stays valid while other keys are added. When a check below fails, the
    // key keeps its previous id, or 0 if it is new.
    int& latest = sSoundKeys.try_emplace(key, 0).first->second;
    AudioInfo& a = Info();
    if (!InTable(key) || !Resolve(key, a)) return;
    latest = Sound2D::PlayEffect(a.clip, a.isLoop, a.delay, a.volume);
}

void SampleSound2D::Preload(const std::string& key) {
    AudioSystem::Instance().MakeRoomToRecord();
    // Creates the map entry now, so the first real play finds it in place.
    sSoundKeys.try_emplace(key, 0);
    AudioInfo& a = Info();
    if (InTable(key) && Resolve(key, a) && !a.clip.empty()) AudioClip::Load(a.clip);
}

void SampleSound2D::PlayEffect(const std::string& key, bool isLoop, float delay, float volume) {
    sSoundKeys.try_emplace(key, 0);
    if (!OnKey2AudioNoParam) {
        Log::Error(kNoResolver);
        return;
    }
    // Here the caller's loop, delay and volume are used and the resolver gives the clip name
    // alone.
    std::string clip;
    OnKey2AudioNoParam(key, clip);
    sSoundKeys[key] = Sound2D::PlayEffect(clip, isLoop, delay, volume);
}

void SampleSound2D::Play3DEffect(engine::SceneObject* obj, const std::string& key) {
    s3DSoundKeys.try_emplace(key, 0);
    if (!SoundTemplate::Tem(key)) {
        Log::Error(Str("确实音效配置表！", key));
        return;
    }
    AudioInfo a;
    if (!Resolve(key, a)) return;
    // An id of 0 is not stored, so the key keeps the id of its last 3D sound that did start.
    if (int id = Sound3D::PlayEffect(obj, a.clip, a.isLoop, a.delay, a.volume)) s3DSoundKeys[key] = id;
}

void SampleSound2D::StopEffect(const std::string& key) {
    auto it = sSoundKeys.find(key);
    if (it == sSoundKeys.end()) return;
    // Reaches the newest sound of the key; an earlier one still playing under the same key has had
    // its id overwritten.
    Sound2D::StopEffect(it->second);
    sSoundKeys.erase(it);
}

void SampleSound2D::StopAllEffect() {
    Sound2D::StopAllEffect();
    // The 3D ids are kept in their own map and stay as they are.
    sSoundKeys.clear();
}

bool SampleSound2D::IsEffectPlaying(const std::string& key) { return Sound2D::IsEffectPlaying(LatestId(sSoundKeys, key)); }
float SampleSound2D::GetEffectTime(const std::string& key) { return Sound2D::GetEffectTime(LatestId(sSoundKeys, key)); }
engine::AudioSource* SampleSound2D::QueryEffect(const std::string& key) {
    return Sound2D::QueryEffect(LatestId(sSoundKeys, key));
}

void SampleSound2D::PlayBackground(const std::string& key, float fadeInDuration) {
    AudioInfo a;
    if (!InTable(key) || !Resolve(key, a)) return;
    Sound2D::PlayBackground(a.clip, a.volume, fadeInDuration);  // the music always loops and starts at once
}

void SampleSound2D::StopBackground() { Sound2D::StopBackground(); }

bool SampleSound2D::IsSoundEffectMute() { return Sound2D::IsSoundEffectMute(); }
void SampleSound2D::SetSoundEffectMute(bool mute) { Sound2D::SetSoundEffectMute(mute); }
bool SampleSound2D::IsBackgroundMute() { return Sound2D::IsBackgroundMute(); }
void SampleSound2D::SetBackgroundMute(bool mute) { Sound2D::SetBackgroundMute(mute); }

void Sound2DKey2AudioProxy::OnKey2Audio(const std::string& key, std::string& clipResName, bool& isLoop, float& delay,
                                        float& volume) {
    // Without a row the outputs keep what the caller put there, which is why callers start from
    // defaults.
    if (SoundTemplate* row = SoundTemplate::Tem(key)) {
        clipResName = row->ClipPath;
        isLoop = row->IsLoop;
        delay = row->Delay;
        volume = row->volume;
    }
}

void Sound2DKey2AudioProxy::OnKey2AudioNoParam(const std::string& key, std::string& clipResName) {
    if (SoundTemplate* row = SoundTemplate::Tem(key)) clipResName = row->ClipPath;
}

void Sound2DKey2AudioProxy::Install() {
    SampleSound2D::OnKey2Audio = &Sound2DKey2AudioProxy::OnKey2Audio;
    SampleSound2D::OnKey2AudioNoParam = &Sound2DKey2AudioProxy::OnKey2AudioNoParam;
}
