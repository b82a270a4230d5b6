// The mixer behind AudioSource: voices mixed in the SDL audio callback, or, with no device
// (headless, tests, no sound card), advanced by the engine frame through a null device that
// keeps a record of what played and mixes nothing unless asked how loud the last frame was.
// Created on first use; the null device is the default and OpenDevice() asks SDL for a real one.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

namespace engine {

class AudioListener;
class AudioSource;

class AudioSystem : public EngineSystem {
public:
    static AudioSystem& Instance();
    // Null once the system is gone at exit (sources destroyed later must not reach it).
    static AudioSystem* IfAlive();
    ~AudioSystem() override;
    const char* SystemName() const override { return "Audio"; }
    int Order() const override { return 900; }

    // Opens the default SDL output device; false (and the null device stays) when none opens.
    // Says once why it could not.
    bool OpenDevice();
    void CloseDevice();
    bool hasDevice() const { return mDevice != 0; }

    // What a null device saw played, in order.
    struct PlayRecord {
        std::string clip;
        std::string object;  // path of the source's object
        bool oneShot = false;
        bool loop = false;
        float volume = 1.0f;
        float delay = 0.0f;
        float spatialBlend = 0.0f;
    };
    // The last records (the older half goes when it is full), oldest first.
    std::span<const PlayRecord> played() const { return {mPlayed.data(), mPlayedCount}; }
    void ClearPlayed() { mPlayedCount = 0; }
    // Makes room for the voices of sounds played together and, with the null device, every
    // record slot now (done at the first play otherwise), so a sound warmed while a scene loads
    // plays without allocating.
    void MakeRoomToRecord();
    // Voices still sounding or waiting for their delay.
    struct VoiceInfo {
        std::string clip;
        bool loop;
        float time;    // seconds into the clip
        float gainL, gainR;
    };
    std::vector<VoiceInfo> Voices() const;
    // Loudest sample the null device had to play in the last frame (mixed when asked).
    float lastPeak() const;

    // Mixes `frames` stereo frames into out (overwritten); the callback's and the null device's path.
    void Mix(float* out, int frames);

    // Called by AudioSource.
    void Start(AudioSource* source, std::shared_ptr<AudioClip> clip, bool oneShot, float volumeScale, float delay);
    void StopSource(const AudioSource* source);
    void PauseSource(const AudioSource* source, bool paused);
    bool IsPlaying(const AudioSource* source) const;
    float TimeOf(const AudioSource* source) const;
    void SetTimeOf(const AudioSource* source, float seconds);

    void EndFrame() override;
    void OnReset() override;
    void OnQuit() override;

    float listenerVolume = 1.0f;
    bool listenerPause = false;

private:
    AudioSystem();
    struct Voice {
        const AudioSource* source;
        std::shared_ptr<AudioClip> clip;
        double position = 0;  // frames into the clip
        int64_t delayFrames = 0;
        float scale = 1.0f;   // one-shot volume scale
        float gainL = 0, gainR = 0, pitch = 1;
        bool loop = false, oneShot = false, paused = false, listenerPaused = false, finished = false;
        bool settled = false;  // taken off its source's count (finished or dropped)
    };
    // Takes a finished or dropped voice off its source's count, once.
    static void Settle(Voice& v);
    void UpdateGains();
    // One voice's gains and pause for the listener (null: none needed).
    void SetGains(Voice& v, const AudioListener* listener) const;
    // Takes a voice's delay off for a mix of `frames`: where it starts sounding, and its step
    // through the clip per output frame. False when it sounds nothing.
    static bool BeginMix(Voice& v, int frames, int& start, double& step);
    // Mixes `frames` into out (added) and moves the voices on, as a device plays them.
    static void MixVoices(std::vector<Voice>& voices, float volume, float* out, int frames);
    // Moves the voices on by `frames` without touching a sample.
    static void Advance(std::vector<Voice>& voices, int frames);
    void Record(const AudioSource& source, const AudioClip& clip, bool oneShot, float volumeScale, float delay);

    mutable std::mutex mMutex;
    std::vector<Voice> mVoices;
    std::vector<PlayRecord> mPlayed;  // a fixed number of slots, reused
    size_t mPlayedCount = 0;
    // The null device's last frame: the voices as it began, for lastPeak().
    std::vector<Voice> mLastFrame;
    int mLastFrames = 0;
    float mLastVolume = 1.0f;
    mutable std::vector<float> mScratch;
    mutable std::vector<Voice> mPeakVoices;
    mutable float mLastPeak = 0;
    mutable bool mPeakKnown = true;
    uint32_t mDevice = 0;
    double mPendingFrames = 0;
    bool mSaidNoDevice = false;
};

}  // namespace engine
