/*
 * Keeps a list of voices, one per sound started, and moves them through their clips at the output
 * rate. With a device, SDL's audio thread mixes them in its callback; without one, the end of each
 * engine frame advances them by the time passed. Both sides share the voice list and the sources'
 * counts of sounding voices, so these are touched under one mutex. Gains, pitch and listener pause
 * are copied from the sources into the voices when a sound starts and at each frame's end, so
 * mixing itself reads no component settings. The system is created during static initialisation
 * and registers itself with the engine.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SdlLibrary.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
constexpr size_t kMaxRecords = 1024;
constexpr size_t kVoiceRoom = 32;  // sounds playing at once
AudioSystem* gAlive = nullptr;
}  // namespace

AudioSystem& AudioSystem::Instance() {
    static AudioSystem system;
    return system;
}

AudioSystem* AudioSystem::IfAlive() { return gAlive; }

AudioSystem::AudioSystem() {
    Engine::Instance().AddSystem(this);
    gAlive = this;
}

AudioSystem::~AudioSystem() {
    // Cleared first, so a source destroyed from here on finds no mixer. The device closes next,
    // while the voices and mutex its callback uses still exist.
    gAlive = nullptr;
    CloseDevice();
    Engine::Instance().RemoveSystem(this);
}

bool AudioSystem::OpenDevice() {
    if (mDevice) return true;
    auto none = [&](const std::string& why) {
        if (!mSaidNoDevice) Log::Warning(Str("No audio device (", why, "): sound goes to the null device"));
        mSaidNoDevice = true;
        return false;
    };
    std::string why;
    const sdl::Library* sdl = sdl::Open(&why);
    if (!sdl) return none(why);
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) return none(sdl->GetError());
    const char* driver = sdl->GetCurrentAudioDriver();
    // These SDL drivers reach no speaker, so they count as no device and the null device, which
    // follows the engine's frames, is used instead. Every failure after InitSubSystem must undo it
    // with QuitSubSystem.
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0) {
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
        return none(Str("driver ", driver ? driver : "none"));
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AudioClip::kMixFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = AudioClip::kChannels;
    want.samples = 1024;
    want.userdata = this;
    want.callback = [](void* self, Uint8* stream, int len) {
        // SDL gives the length in bytes and a stereo float frame takes 8, so 8192 bytes are 1024
        // frames.
        static_cast<AudioSystem*>(self)->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * AudioClip::kChannels));
    };
    // The last 0 allows no format changes: SDL converts for the hardware itself, and the callback
    // can rely on float stereo at 44100 Hz.
    mDevice = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!mDevice) {
        // Copied before QuitSubSystem, which may replace SDL's error text.
        why = sdl->GetError();
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
        return none(why);
    }
    // SDL opens devices paused; the callback starts running from here.
    sdl->PauseAudioDevice(mDevice, 0);
    Log::Info(Str("Audio: ", driver, " output at ", have.freq, " Hz"));
    return true;
}

void AudioSystem::CloseDevice() {
    if (!mDevice) return;
    const sdl::Library* sdl = sdl::IfOpen();  // open while there is a device
    // Waits for a running callback to end, so the caller must not hold mMutex: Mix takes it, and
    // the two would wait for each other.
    sdl->CloseAudioDevice(mDevice);
    mDevice = 0;
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
}

// A paused voice returns before its delay is touched, so the delay stands still too. With 300
// frames of delay and a mix of 1024, start is 300; with 2000, start is 1024, nothing sounds and
// 976 remain.
bool AudioSystem::BeginMix(Voice& v, int frames, int& start, double& step) {
    if (v.finished || v.paused || v.listenerPaused || !v.clip) return false;
    start = 0;
    if (v.delayFrames > 0) {
        int wait = static_cast<int>(std::min<int64_t>(v.delayFrames, frames));
        v.delayFrames -= wait;
        start = wait;
    }
    // An empty clip ends at once, even with delay left. Past this point callers may index frame 0
    // and take fmod by the length.
    if (v.clip->samples() == 0) {
        v.finished = true;
        return false;
    }
    // A 22050 Hz clip at pitch 1 steps 0.5 clip frames per output frame. Pitch 0 gives step 0: the
    // voice stays where it is and does not finish.
    step = v.pitch * static_cast<double>(v.clip->frequency()) / AudioClip::kMixFrequency;
    return true;
}

void AudioSystem::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mMutex);
    // Finished voices are settled here, so isPlaying turns false right away, but stay in the list
    // until EndFrame erases them; the callback thus releases no clip.
    MixVoices(mVoices, listenerVolume, out, frames);
    for (Voice& v : mVoices)
        if (v.finished) Settle(v);
}

void AudioSystem::Settle(Voice& v) {
    // A voice can finish in Mix and be dropped later by EndFrame or StopSource; the flag keeps the
    // count from going down twice. Call with mMutex held and the source still alive.
    if (v.settled) return;
    v.settled = true;
    --v.source->mSounding;
}

void AudioSystem::MixVoices(std::vector<Voice>& voices, float volume, float* out, int frames) {
    float master = std::clamp(volume, 0.0f, 1.0f);
    for (Voice& v : voices) {
        int start;
        double step;
        if (!BeginMix(v, frames, start, step)) continue;
        const std::vector<float>& d = v.clip->data;
        const int64_t n = v.clip->samples();
        float gl = v.gainL * master, gr = v.gainR * master;
        for (int i = start; i < frames; ++i) {
            int64_t i0 = static_cast<int64_t>(v.position);
            float t = static_cast<float>(v.position - static_cast<double>(i0));
            // The sample is interpolated between two neighbouring frames. At position 9.25 of a
            // 10-frame clip, a loop blends frame 9 with a quarter of frame 0, while a clip that
            // ends repeats frame 9 rather than reading past the data.
            int64_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
            float l = d[i0 * 2] + (d[i1 * 2] - d[i0 * 2]) * t;
            float r = d[i0 * 2 + 1] + (d[i1 * 2 + 1] - d[i0 * 2 + 1]) * t;
            out[i * 2] += l * gl;
            out[i * 2 + 1] += r * gr;
            v.position += step;
            if (v.position >= static_cast<double>(n)) {
                // fmod keeps the overshoot, so loops do not drift: 9.5 plus a step of 1.5 in 10
                // frames continues at 1.0. It also copes with a step longer than the clip.
                if (v.loop) v.position = std::fmod(v.position, static_cast<double>(n));
                else {
                    v.finished = true;
                    break;
                }
            }
        }
    }
    // Clamped after all voices are added: two at 0.8 sum to 1.6 and come out as 1.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioSystem::Advance(std::vector<Voice>& voices, int frames) {
    for (Voice& v : voices) {
        int start;
        double step;
        if (!BeginMix(v, frames, start, step)) continue;
        const double n = static_cast<double>(v.clip->samples());
        // The sum of the steps MixVoices would take, with the same end and loop rules; change both
        // together, or the null device ends sounds at other times than a real one.
        const double end = v.position + step * (frames - start);
        if (end < n) v.position = end;
        else if (v.loop) v.position = std::fmod(end, n);
        else v.finished = true;
    }
}

void AudioSystem::Start(AudioSource* source, std::shared_ptr<AudioClip> clip, bool oneShot, float volumeScale, float delay) {
    if (!clip) return;
    // The other voices' gains are set again at the end of the frame; only the new one's now.
    const AudioListener* listener = source->spatialBlend > 0 ? AudioListener::active() : nullptr;
    {
        std::lock_guard lock(mMutex);
        // Play replaces the source's own clip voice; its one-shots go on sounding.
        if (!oneShot)
            std::erase_if(mVoices, [&](Voice& v) {
                if (v.source != source || v.oneShot) return false;
                Settle(v);
                return true;
            });
        Voice v;
        v.source = source;
        v.clip = clip;
        v.scale = volumeScale;
        v.oneShot = oneShot;
        v.loop = !oneShot && source->loop;
        // 0.5 seconds become 22050 output frames; a negative delay counts as none.
        v.delayFrames = static_cast<int64_t>(std::max(0.0f, delay) * AudioClip::kMixFrequency);
        // Done before the voice joins the list, because the callback may mix it as soon as the
        // lock is released and its gains start at 0.
        SetGains(v, listener);
        ++source->mSounding;
        mVoices.push_back(std::move(v));
    }
    // Kept outside the lock above: Record calls MakeRoomToRecord, which locks the same
    // non-recursive mutex.
    if (!mDevice) Record(*source, *clip, oneShot, volumeScale, delay);
}

void AudioSystem::MakeRoomToRecord() {
    {
        // Room for sounds played together, so a sound over others adds no room either.
        std::lock_guard lock(mMutex);
        if (mVoices.capacity() < kVoiceRoom) mVoices.reserve(kVoiceRoom);
        if (!mDevice && mLastFrame.capacity() < kVoiceRoom) mLastFrame.reserve(kVoiceRoom);
    }
    if (mDevice || !mPlayed.empty()) return;
    // Every slot made at once, with room for usual names, so playing never allocates.
    mPlayed.resize(kMaxRecords);
    for (PlayRecord& r : mPlayed) {
        r.clip.reserve(48);
        r.object.reserve(96);
    }
}

void AudioSystem::Record(const AudioSource& source, const AudioClip& clip, bool oneShot, float volumeScale, float delay) {
    MakeRoomToRecord();
    if (mPlayedCount == kMaxRecords) {
        // Records 512 to 1023 move to the front and the old half becomes the free slots. Rotating
        // swaps the strings instead of destroying them, so their reserved room is reused.
        std::rotate(mPlayed.begin(), mPlayed.begin() + kMaxRecords / 2, mPlayed.end());
        mPlayedCount = kMaxRecords / 2;
    }
    PlayRecord& r = mPlayed[mPlayedCount++];
    r.clip = clip.name;
    r.object.clear();
    source.gameObject().AppendPath(r.object);
    r.oneShot = oneShot;
    r.loop = !oneShot && source.loop;
    r.volume = source.volume * volumeScale;
    r.delay = std::max(0.0f, delay);
    r.spatialBlend = source.spatialBlend;
}

void AudioSystem::StopSource(const AudioSource* source) {
    std::lock_guard lock(mMutex);
    std::erase_if(mVoices, [&](Voice& v) {
        if (v.source != source) return false;
        Settle(v);
        return true;
    });
}

void AudioSystem::PauseSource(const AudioSource* source, bool paused) {
    std::lock_guard lock(mMutex);
    // Marks the voices present now; one started afterwards begins unpaused. Paused voices still
    // count as playing.
    for (Voice& v : mVoices)
        if (v.source == source) v.paused = paused;
}

bool AudioSystem::IsPlaying(const AudioSource* source) const {
    std::lock_guard lock(mMutex);
    return source->mSounding > 0;
}

float AudioSystem::TimeOf(const AudioSource* source) const {
    std::lock_guard lock(mMutex);
    // Position counts clip frames, so dividing by the clip's rate gives seconds into the clip at
    // any pitch.
    for (const Voice& v : mVoices)
        if (v.source == source && !v.oneShot && !v.finished) return static_cast<float>(v.position / v.clip->frequency());
    return 0.0f;
}

void AudioSystem::SetTimeOf(const AudioSource* source, float seconds) {
    std::lock_guard lock(mMutex);
    // The position must stay below the frame count, since mixing indexes the data with it
    // unchecked: 5 seconds into a one-second 44100 Hz clip becomes frame 44099. A remaining delay
    // is left as it is.
    for (Voice& v : mVoices)
        if (v.source == source && !v.oneShot && v.clip)
            v.position = std::clamp<double>(seconds * v.clip->frequency(), 0, std::max(0, v.clip->samples() - 1));
}

std::vector<AudioSystem::VoiceInfo> AudioSystem::Voices() const {
    std::lock_guard lock(mMutex);
    std::vector<VoiceInfo> out;
    for (const Voice& v : mVoices)
        if (!v.finished)
            out.push_back({v.clip->name, v.loop, static_cast<float>(v.position / v.clip->frequency()), v.gainL, v.gainR});
    return out;
}

void AudioSystem::UpdateGains() {
    bool spatial;
    {
        std::lock_guard lock(mMutex);
        spatial = std::any_of(mVoices.begin(), mVoices.end(), [](const Voice& v) { return v.source->spatialBlend > 0; });
    }
    // The listener is looked up with the lock released, and skipped when no voice is spatial.
    AudioListener* listener = spatial ? AudioListener::active() : nullptr;
    std::lock_guard lock(mMutex);
    for (Voice& v : mVoices) SetGains(v, listener);
}

void AudioSystem::SetGains(Voice& v, const AudioListener* listener) const {
    const AudioSource* s = v.source;
    v.pitch = std::clamp(s->pitch, 0.0f, 3.0f);
    v.listenerPaused = listenerPause && !s->ignoreListenerPause;
    // Muting zeroes the gain but the voice moves on, so unmuting resumes further into the clip.
    float gain = s->mute ? 0.0f : std::max(0.0f, s->volume) * v.scale;
    float pan = 0.0f;
    float blend = std::clamp(s->spatialBlend, 0.0f, 1.0f);
    // With no listener, a 3D source plays like a 2D one: undimmed and centred.
    if (blend > 0 && listener) {
        Vector3 offset = s->gameObject().transform().position() - listener->transform().position();
        float d = offset.magnitude();
        // The floor of 0.001 keeps the divisions below from hitting zero, and hi never falls under
        // lo.
        float lo = std::max(0.001f, s->minDistance), hi = std::max(lo, s->maxDistance);
        // With distances 1 and 500, logarithmic rolloff gives 0.25 at 4 and holds 0.002 from 500
        // on, never reaching silence. Linear with 1 and 11 gives 0.5 at 6 and 0 from 11 on.
        float att = s->rolloffMode == AudioRolloffMode::Linear
                        ? 1.0f - Mathf::Clamp01((d - lo) / std::max(0.001f, hi - lo))
                        : lo / std::clamp(d, lo, hi);
        // Blend moves the gain from unattenuated towards att: 0.25 at blend 0.5 gives 0.625.
        gain *= 1.0f + (att - 1.0f) * blend;
        if (d > 1e-4f) pan = Vector3::Dot(listener->transform().right(), offset / d) * blend;
    }
    // Equal-power pan, unity gain in the centre.
    float angle = (pan + 1.0f) * Mathf::PI * 0.25f;
    // Pan 0 gives an angle of 45 degrees and 1 on both sides; fully right gives 0 left and about
    // 1.41 right.
    v.gainL = gain * std::cos(angle) * std::sqrt(2.0f);
    v.gainR = gain * std::sin(angle) * std::sqrt(2.0f);
}

void AudioSystem::EndFrame() {
    UpdateGains();
    std::lock_guard lock(mMutex);
    if (!mDevice) {
        // The fraction of a frame carries over: at 144 frames a second, 306.25 are due, so 306
        // play and every fourth frame plays 307.
        mPendingFrames += Time::unscaledDeltaTime() * AudioClip::kMixFrequency;
        int frames = static_cast<int>(mPendingFrames);
        mPendingFrames -= frames;
        // Nobody hears the null device: the voices move on, and lastPeak() mixes the frame
        // from what they were if someone asks.
        mLastFrame.assign(mVoices.begin(), mVoices.end());
        mLastFrames = frames;
        mLastVolume = listenerVolume;
        mPeakKnown = false;
        Advance(mVoices, frames);
    }
    std::erase_if(mVoices, [](Voice& v) {
        if (!v.finished) return false;
        Settle(v);
        return true;
    });
}

float AudioSystem::lastPeak() const {
    std::lock_guard lock(mMutex);
    if (mPeakKnown) return mLastPeak;
    mPeakKnown = true;
    // Mixes copies, so neither the snapshot nor the live voices move, and no source count changes.
    // The result is kept until the next null-device frame.
    mPeakVoices.assign(mLastFrame.begin(), mLastFrame.end());
    mScratch.assign(static_cast<size_t>(mLastFrames) * 2, 0.0f);
    MixVoices(mPeakVoices, mLastVolume, mScratch.data(), mLastFrames);
    mLastPeak = 0;
    for (float s : mScratch) mLastPeak = std::max(mLastPeak, std::fabs(s));
    return mLastPeak;
}

void AudioSystem::OnReset() {
    {
        std::lock_guard lock(mMutex);
        // Settled before clearing, or sources that outlive the reset would report playing for
        // good.
        for (Voice& v : mVoices) Settle(v);
        mVoices.clear();
        mLastFrame.clear();
        mLastFrames = 0;
        mPeakKnown = true;
    }
    mPlayedCount = 0;
    mPendingFrames = 0;
    mLastPeak = 0;
    listenerVolume = 1.0f;
    listenerPause = false;
}

void AudioSystem::OnQuit() { CloseDevice(); }

}  // namespace engine

namespace engine {
// Made before the first frame, so it never joins the engine's systems while they run.
static const bool kAudioSystemMade = (AudioSystem::Instance(), true);
}  // namespace engine
