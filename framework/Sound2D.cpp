/*
 * Plays sounds on audio sources and answers for them by play id. A 2D effect takes a slot in two
 * parallel vectors, one of sources and one of ids, which must grow and change together. A 3D
 * effect gets an object of its own and an entry in an id-sorted list, which Update prunes once the
 * source stops. Music uses one source, whose volume Update raises during a fade. New sounds take
 * their mute state from switches cached from PlayerPrefs.
 */
#include "framework/Sound2D.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/Singleton.h"

using namespace engine;

REGISTER_COMPONENT(Sound2D);
REGISTER_COMPONENT(Sound3D);

namespace {

constexpr const char* kAppObject = "__qelapplication__";
constexpr const char* kEffectMuteKey = "IsSoundEffectMute";
constexpr const char* kMusicMuteKey = "IsBackgroundMute";

// The application object normally carries the sound components; without one (tools, tests)
// they go on a run-long object of their own.
SceneObject& HostObject() {
    // Returns at the first match, so the loop means "the first object of this name, if any".
    // Sound2D and Sound3D can share one host.
    for (SceneObject* o : SceneObject::FindAllNamed(kAppObject)) return *o;
    for (SceneObject* o : SceneObject::FindAllNamed("__sound__")) return *o;
    Log::Info("Sound: no application object; the sound components go on '__sound__'");
    auto* o = SceneObject::Create("__sound__");
    DontDestroyOnLoad(o);
    return *o;
}

// Binary search, so sources must stay sorted by id: entries are appended with growing ids, and
// erasing keeps their order. With ids 4, 7 and 9, a search for 8 lands on 9, fails the equality
// test and returns end.
SoundIds::const_iterator At(const SoundIds& sources, int id) {
    auto it = std::lower_bound(sources.begin(), sources.end(), id, [](const auto& e, int key) { return e.first < key; });
    return it != sources.end() && it->first == id ? it : sources.end();
}

AudioSource* Find(const SoundIds& sources, int id) {
    auto it = At(sources, id);
    return it == sources.end() ? nullptr : it->second.get();
}

// What an id's source, if any, answers: itself while it plays, and its time (0 without one).
AudioSource* IfPlaying(AudioSource* s) { return s && s->isPlaying() ? s : nullptr; }
float TimeOf(const AudioSource* s) { return s ? s->time() : 0.0f; }

void StopAll(const SoundIds& sources) {
    for (auto& [id, ref] : sources)
        if (ref) ref->Stop();
}

// Reads the stored value once and answers from the cache after that. A missing key counts as 0, so
// sound is on by default, and only a stored 1 mutes.
bool ReadFlag(bool& firstRead, bool& value, const char* key) {
    if (firstRead) {
        value = PlayerPrefs::GetInt(key, 0) == 1;
        firstRead = false;
    }
    return value;
}

void StartSource(AudioSource& s, const std::string& clipResName, bool isLoop, float delay, float volume, bool mute) {
    s.clip = clipResName.empty() ? nullptr : AudioClip::Load(clipResName);
    s.loop = isLoop;
    s.mute = mute;
    s.volume = volume;
    if (delay > 0) s.PlayDelayed(delay);
    else s.Play();
}

// Forgets the ids whose source has stopped or is gone.
template <typename OnGone>
void DropFinished(SoundIds& sources, OnGone onGone) {
    // onGone runs inside the predicate, once per dropped entry, so it must not add to or erase
    // from sources. It gets null when the source no longer exists.
    std::erase_if(sources, [&](const auto& entry) {
        AudioSource* s = entry.second.get();
        if (s && s->isPlaying()) return false;
        onGone(s);
        return true;
    });
}

}  // namespace

// ---- Sound2D

void Sound2D::ReserveEffectSources(size_t count) {
    sAudioEffectSourceBuffer.reserve(count);
    sEffectIds.reserve(count);
    while (sAudioEffectSourceBuffer.size() < count) {
        AudioSource* source = Host().gameObject().AddComponent<AudioSource>();
        source->playOnAwake = false;
        sAudioEffectSourceBuffer.emplace_back(source);
        sEffectIds.push_back(0);
    }
}

Sound2D& Sound2D::Host() {
    // _instance is set in Awake, so the dereference below relies on AddComponent having run Awake
    // before it returns.
    if (!_instance) HostObject().AddComponent<Sound2D>();
    return *_instance.get();
}

void Sound2D::Awake() {
    // The static registers this once however many hosts wake, since OnEngineReset keeps each
    // function it is given. sAutomaticId is left alone, so ids from before a reset are not handed
    // out again.
    static const bool hooked = (singleton_detail::OnEngineReset([] {
        sFirstReadSoundEffectMute = sFirstReadBackgroundMute = true;
        sLastClipResName.clear();
        sEffectIds.clear();
        sAudioEffectSourceBuffer.clear();
        sNextEffectSource = 0;
        sFading = false;
    }), true);
    (void)hooked;
    _instance = this;
    if (!gameObject().GetComponent<AudioListener>()) gameObject().AddComponent<AudioListener>();
}

int Sound2D::PlayEffect(const std::string& clipResName, bool isLoop, float delay, float volume) {
    int id = ++sAutomaticId;
    // Sources are taken in turn, from the one after the last taken: the one that started longest
    // ago is the likeliest to be done, so a busy moment asks one or two, not every source. The
    // source taken carries the new id from now on, so its earlier ids find nothing.
    AudioSource* source = nullptr;
    const size_t count = sAudioEffectSourceBuffer.size();
    for (size_t k = 0; k < count && !source; ++k) {
        // The start equals count after the last slot was taken, and the remainder brings it into
        // range: with 3 sources and slot 2 just taken, the next start is 3, which wraps to slot 0.
        const size_t i = (sNextEffectSource + k) % count;
        if (AudioSource* s = sAudioEffectSourceBuffer[i].get(); s && !s->isPlaying()) {
            source = s;
            sEffectIds[i] = id;
            sNextEffectSource = i + 1;
        }
    }
    if (!source) {
        source = Host().gameObject().AddComponent<AudioSource>();
        sAudioEffectSourceBuffer.emplace_back(source);
        sEffectIds.push_back(id);
    }
    source->playOnAwake = false;
    StartSource(*source, clipResName, isLoop, delay, volume, IsSoundEffectMute());
    return id;
}

size_t Sound2D::SlotOf(int id) {
    // 0 marks an idle slot in sEffectIds, so searching for it would find a slot that carries no
    // sound.
    if (id <= 0) return sEffectIds.size();
    return static_cast<size_t>(std::find(sEffectIds.begin(), sEffectIds.end(), id) - sEffectIds.begin());
}

AudioSource* Sound2D::SourceOf(int id) {
    const size_t slot = SlotOf(id);
    return slot < sEffectIds.size() ? sAudioEffectSourceBuffer[slot].get() : nullptr;
}

void Sound2D::StopEffect(int id) {
    const size_t slot = SlotOf(id);
    if (slot == sEffectIds.size()) return;
    if (AudioSource* s = sAudioEffectSourceBuffer[slot].get()) s->Stop();
    // The source stays in the pool for reuse; zeroing the slot makes the id find nothing even
    // before the source is taken again.
    sEffectIds[slot] = 0;
}

void Sound2D::StopAllEffect() {
    for (size_t i = 0; i < sEffectIds.size(); ++i) {
        if (!sEffectIds[i]) continue;
        if (AudioSource* s = sAudioEffectSourceBuffer[i].get()) s->Stop();
        sEffectIds[i] = 0;
    }
}

bool Sound2D::IsEffectPlaying(int id) { return QueryEffect(id) != nullptr; }
float Sound2D::GetEffectTime(int id) { return TimeOf(SourceOf(id)); }
AudioSource* Sound2D::QueryEffect(int id) { return IfPlaying(SourceOf(id)); }

void Sound2D::PlayBackground(const std::string& clipResName, float volume, float fadeInDuration) {
    if (!sAudioBackgroundSource) {
        sAudioBackgroundSource = Host().gameObject().AddComponent<AudioSource>();
        sAudioBackgroundSource->playOnAwake = false;
    }
    AudioSource& music = *sAudioBackgroundSource.get();
    // A match leaves everything as it is: the new volume and fade are ignored, and a running fade
    // goes on. The name alone is not enough, because music that has stopped must start again.
    if (music.isPlaying() && sLastClipResName == clipResName) return;
    sLastClipResName = clipResName;
    music.clip = clipResName.empty() ? nullptr : AudioClip::Load(clipResName);
    music.loop = true;
    music.mute = IsBackgroundMute();
    // Any running ramp is replaced by this one.
    sFadeTarget = volume;
    sFadeDuration = std::max(0.0f, fadeInDuration);
    sFadeElapsed = 0.0f;
    // A negative duration was clamped to zero above and gives no ramp, which keeps Update from
    // dividing by zero.
    sFading = sFadeDuration > 0.0f;
    music.volume = sFading ? 0.0f : volume;
    music.Play();
}

void Sound2D::StopBackground() {
    AudioSource* music = sAudioBackgroundSource.get();
    if (music && music->isPlaying()) {
        music->Stop();
        sLastClipResName.clear();
        sFading = false;
    }
}

bool Sound2D::IsSoundEffectMute() { return ReadFlag(sFirstReadSoundEffectMute, sIsSoundEffectMute, kEffectMuteKey); }
bool Sound2D::IsBackgroundMute() { return ReadFlag(sFirstReadBackgroundMute, sIsBackgroundMute, kMusicMuteKey); }

void Sound2D::SetSoundEffectMute(bool mute) {
    PlayerPrefs::SetInt(kEffectMuteKey, mute ? 1 : 0);
    sIsSoundEffectMute = mute;
    sFirstReadSoundEffectMute = false;
    for (auto& ref : sAudioEffectSourceBuffer)
        if (ref) ref->mute = mute;
}

void Sound2D::SetBackgroundMute(bool mute) {
    PlayerPrefs::SetInt(kMusicMuteKey, mute ? 1 : 0);
    sIsBackgroundMute = mute;
    sFirstReadBackgroundMute = false;
    if (AudioSource* music = sAudioBackgroundSource.get()) music->mute = mute;
}

void Sound2D::Update() {
    if (sFading) {
        AudioSource* music = sAudioBackgroundSource.get();
        sFadeElapsed += Time::deltaTime();
        // Capped at 1 so a long frame cannot overshoot the target. With a target of 0.5 over 2
        // seconds, 0.5 seconds elapsed gives t = 0.25 and a volume of 0.125.
        float t = std::min(1.0f, sFadeElapsed / sFadeDuration);
        if (music) music->volume = sFadeTarget * t;
        sFading = music && t < 1.0f;
    }
}

// ---- Sound3D

void Sound3D::EnsureHost() {
    if (!_instance) HostObject().AddComponent<Sound3D>();
}

void Sound3D::Awake() {
    static const bool hooked = (singleton_detail::OnEngineReset([] { sAudioEffectSources.clear(); }), true);
    (void)hooked;
    _instance = this;
}

int Sound3D::PlayEffect(SceneObject* playobj, const std::string& clipResName, bool isLoop, float delay, float volume) {
    if (!playobj) {
        Log::Warning(Str("Sound3D: no object to play '", clipResName, "' at"));
        return 0;
    }
    EnsureHost();
    int id = ++sAutomaticId;
    auto* obj = SceneObject::Create("Sound3D " + clipResName);
    // The position is read once, so the sound stays where it started if playobj moves on.
    obj->transform().SetPosition(playobj->transform().position());
    auto* source = obj->AddComponent<AudioSource>();
    source->spatialBlend = 1.0f;
    source->rolloffMode = AudioRolloffMode::Logarithmic;
    source->minDistance = 5.0f;
    source->playOnAwake = true;
    sAudioEffectSources.emplace_back(id, source);
    StartSource(*source, clipResName, isLoop, delay, volume, Sound2D::IsSoundEffectMute());
    return id;
}

void Sound3D::StopEffect(int id) {
    // Only stops the source; the entry and its object are left for Update to drop.
    if (AudioSource* s = Find(sAudioEffectSources, id)) s->Stop();
}

void Sound3D::StopAllEffect() { StopAll(sAudioEffectSources); }

bool Sound3D::IsEffectPlaying(int id) { return QueryEffect(id) != nullptr; }
float Sound3D::GetEffectTime(int id) { return TimeOf(Find(sAudioEffectSources, id)); }
AudioSource* Sound3D::QueryEffect(int id) { return IfPlaying(Find(sAudioEffectSources, id)); }

void Sound3D::SetAudioListener(SceneObject* obj) {
    // Old listeners go before the new one is added, so obj may be the application object itself
    // without losing its new listener here. With null, the removals still happen and nothing takes
    // their place.
    for (SceneObject* app : SceneObject::FindAllNamed(kAppObject))
        if (auto* l = app->GetComponent<AudioListener>()) DestroyImmediate(l);
    if (AudioListener* previous = _listener.get()) DestroyImmediate(previous);
    _listener = obj ? obj->AddComponent<AudioListener>() : nullptr;
}

void Sound3D::Update() {
    // Stopped sources lose their objects here, in the frame after they end.
    DropFinished(sAudioEffectSources, [](AudioSource* s) {
        // A null source has already gone, so only its entry is dropped.
        if (s) Destroy(&s->gameObject());
    });
}
