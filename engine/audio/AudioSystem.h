// The mixer behind AudioSource: voices mixed in the SDL audio callback, or, with no device
// (headless, tests, no sound card), by the engine frame into a null device that keeps a
// record of what played. Created on first use; the null device is the default and
// OpenDevice() asks SDL for a real one.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

namespace engine {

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
    const std::vector<PlayRecord>& played() const { return mPlayed; }
    void ClearPlayed() { mPlayed.clear(); }
    // Voices still sounding or waiting for their delay.
    struct VoiceInfo {
        std::string clip;
        bool loop;
        float time;    // seconds into the clip
        float gainL, gainR;
    };
    std::vector<VoiceInfo> Voices() const;
    // Loudest sample the null device mixed in the last frame.
    float lastPeak() const { return mLastPeak; }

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
    };
    void UpdateGains();

    mutable std::mutex mMutex;
    std::vector<Voice> mVoices;
    std::vector<PlayRecord> mPlayed;
    std::vector<float> mScratch;
    uint32_t mDevice = 0;
    float mLastPeak = 0;
    double mPendingFrames = 0;
    bool mSaidNoDevice = false;
};

}  // namespace engine
