// Sound through the null device: clips from WAV bytes, one-shots, loops, delays, volumes, 3D.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Resources.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// A 16-bit PCM WAV of a constant level, mono.
std::string MakeWav(int rate, int frames, int16_t level) {
    // The bytes are copied in the machine's own order, which on a little-endian machine is the
    // order WAV wants.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    std::string pcm;
    for (int i = 0; i < frames; ++i) pcm += u16(static_cast<uint16_t>(level));
    // The RIFF size counts what follows its own field: 36 header bytes plus the samples. For 2205
    // frames that is 4410 sample bytes and a size of 4446. The byte rate is twice the sample rate
    // because a mono 16-bit frame takes two bytes.
    return "RIFF" + u32(36 + pcm.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) +
           u16(2) + u16(16) + "data" + u32(pcm.size()) + pcm;
}

class AudioTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::SetRoot(tempDir());
        // Loaded clips stay in memory between tests, and the tests use the same names, so the
        // cache is emptied before new files are written.
        AudioClip::ClearCache();
        WriteFile("Sounds/Loop.wav", MakeWav(22050, 2205, 16000));   // 0.1 s
        WriteFile("Sounds/Shot.wav", MakeWav(44100, 2205, 16000));   // 0.05 s
        source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    AudioSystem& audio() { return AudioSystem::Instance(); }
    AudioSource* source = nullptr;
};

// A mono file comes out with two channels but keeps its own rate of 22050. Samples become floats
// by dividing by 32768, so the level 16000 reads as about 0.488. The file's level is constant, so
// a sample from the middle is enough.
TEST_F(AudioTest, ClipsAreConvertedToTheMixingFormat) {
    auto loop = AudioClip::Load("Sounds/Loop");
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->channels(), 2);
    EXPECT_EQ(loop->frequency(), 22050);
    EXPECT_NEAR(loop->length(), 0.1f, 0.002f);
    EXPECT_NEAR(loop->data[loop->data.size() / 2], 16000.0f / 32768.0f, 0.01f);

    std::string error;
    EXPECT_EQ(AudioClip::FromWav("junk", "RIFFjunk", 8, &error), nullptr);
    EXPECT_FALSE(error.empty());
    WriteFile("Sounds/Junk.wav", "not a wav at all");
    EXPECT_EQ(AudioClip::Load("Sounds/Junk"), nullptr);
    EXPECT_EQ(AudioClip::Load("Sounds/Missing"), nullptr);
    // The second request fails as well but adds no second log line.
    EXPECT_EQ(AudioClip::Load("Sounds/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("Junk.wav"));
    EXPECT_EQ(log.Count("Sounds/Missing"), 1);
}

TEST_F(AudioTest, AClipAskedForAgainComesFromMemory) {
    auto first = AudioClip::Load("Sounds/Shot");
    ASSERT_TRUE(first);
    std::filesystem::remove(tempDir() / "Sounds/Shot.wav");
    EXPECT_EQ(AudioClip::Load("Sounds/Shot"), first) << "no look on disk";
    Resources::SetRoot(tempDir() / "Sounds");  // another root: its own files
    EXPECT_EQ(AudioClip::Load("Shot"), nullptr);
    EXPECT_EQ(AudioClip::Load("Loop"), AudioClip::Load("Loop"));
    Resources::SetRoot(tempDir());
    // Changing the root drops the clips in memory, even when the first root comes back later. The
    // name is looked up on disk again, where the file was removed above.
    EXPECT_EQ(AudioClip::Load("Sounds/Shot"), nullptr) << "gone from this root's disk";
}

TEST_F(AudioTest, NullDeviceRecordsAOneShotAndALoop) {
    source->clip = AudioClip::Load("Sounds/Loop");
    source->loop = true;
    source->volume = 0.5f;
    source->Play();
    source->PlayOneShot(AudioClip::Load("Sounds/Shot"), 0.8f);
    ASSERT_EQ(audio().played().size(), 2u);
    const auto& loop = audio().played()[0];
    const auto& shot = audio().played()[1];
    EXPECT_EQ(loop.clip, "Sounds/Loop");
    EXPECT_EQ(loop.object, "Speaker");
    EXPECT_TRUE(loop.loop);
    EXPECT_FALSE(loop.oneShot);
    EXPECT_EQ(shot.clip, "Sounds/Shot");
    EXPECT_TRUE(shot.oneShot);
    // The volume of a one-shot is multiplied by that of its source: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(shot.volume, 0.4f);

    // A frame is 1/60 s by default. Both sounds are still going after one frame, as the shorter
    // lasts 0.05 s.
    Frames(1);
    EXPECT_GT(audio().lastPeak(), 0.0f);
    EXPECT_EQ(audio().Voices().size(), 2u);
    // 0.25 s: the one-shot has ended, the loop wrapped round twice and goes on.
    Frames(14);
    auto voices = audio().Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip, "Sounds/Loop");
    EXPECT_TRUE(source->isPlaying());
    // After 0.25 s the time is counted within the clip, not from the start of playing, so it stays
    // below the clip's 0.1 s.
    EXPECT_LT(source->time(), 0.1f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // The peak belongs to the last mix, so one more frame has to be mixed before the stop shows as
    // silence.
    Frames(1);
    EXPECT_EQ(audio().lastPeak(), 0.0f);
}

TEST_F(AudioTest, TheRecordKeepsTheLatestPlays) {
    auto shot = AudioClip::Load("Sounds/Shot");
    SceneObject* child = SceneObject::Create("Muzzle", &source->gameObject());
    auto* gun = child->AddComponent<AudioSource>();
    // The volumes run from 0 to 0.9 and repeat, which marks the plays. The last, i = 1499, has 0.9
    // and the one before it 0.8, so the checks below show that old entries are dropped and new
    // ones kept. The exact limit is left open between 400 and 1500.
    for (int i = 0; i < 1500; ++i) gun->PlayOneShot(shot, static_cast<float>(i % 10) / 10.0f);
    const auto played = audio().played();
    ASSERT_GT(played.size(), 400u);
    ASSERT_LT(played.size(), 1500u);
    // The record names the object by its path from the root of the scene.
    EXPECT_EQ(played.back().object, "Speaker/Muzzle");
    EXPECT_FLOAT_EQ(played.back().volume, 0.9f);
    EXPECT_FLOAT_EQ(played[played.size() - 2].volume, 0.8f);
    audio().ClearPlayed();
    EXPECT_TRUE(audio().played().empty());
}

TEST_F(AudioTest, ClipEndsAndDelayedStartWaits) {
    source->clip = AudioClip::Load("Sounds/Shot");
    source->PlayDelayed(0.1f);
    Frames(3);  // 0.05 s
    // A source waiting for its delay counts as playing, though its time stays at 0 and nothing is
    // heard.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(audio().lastPeak(), 0.0f);
    EXPECT_FLOAT_EQ(audio().played().back().delay, 0.1f);
    // Seven frames are 0.117 s, which is 0.017 s into the sound after the delay of 0.1 s. The
    // sound ends at 0.15 s.
    Frames(4);  // 0.117 s: sounding
    EXPECT_GT(audio().lastPeak(), 0.0f);
    Frames(6);  // 0.217 s: past the end
    EXPECT_FALSE(source->isPlaying());
}

// Playing lasts while any sound of the source does: one-shots over its clip, the clip started
// again, a device's mix past the end, a stop.
TEST_F(AudioTest, ASourcePlaysUntilTheLastOfItsSoundsEnds) {
    auto shot = AudioClip::Load("Sounds/Shot");       // 0.05 s
    source->clip = AudioClip::Load("Sounds/Loop");    // 0.1 s, not looping
    source->Play();
    source->PlayOneShot(shot);
    source->PlayOneShot(shot);
    source->Play();  // the clip from the start: still one sound of it
    EXPECT_TRUE(source->isPlaying());
    Frames(4);  // 0.067 s: the shots are over, the clip sounds
    EXPECT_TRUE(source->isPlaying());
    Frames(3);  // 0.117 s
    EXPECT_FALSE(source->isPlaying());
    source->PlayOneShot(shot);
    // The mix is interleaved stereo, so 4096 frames need two floats apiece. Calling Mix directly
    // ends the shot without running a frame, and the source must notice that too.
    std::vector<float> out(2 * 4096);
    audio().Mix(out.data(), 4096);  // as a device's callback, past the shot's end
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    source->PlayOneShot(shot);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // Sounds cut off by Stop must no longer be counted, and a new one must count again.
    source->PlayOneShot(shot);
    EXPECT_TRUE(source->isPlaying());
}

// The first case is the audible one; each of the others changes one setting to silence it. Silence
// does not end playing: a muted or paused loop is still reported as playing.
TEST_F(AudioTest, VolumesMuteAndListenerSetWhatIsHeard) {
    struct Case {
        float volume;
        bool mute;
        float listener;
        bool listenerPause;
        bool heard;
    } cases[] = {
        {1, false, 1, false, true}, {0, false, 1, false, false}, {1, true, 1, false, false},
        {1, false, 0, false, false}, {1, false, 1, true, false},
    };
    source->clip = AudioClip::Load("Sounds/Loop");
    source->loop = true;
    for (const Case& c : cases) {
        source->volume = c.volume;
        source->mute = c.mute;
        AudioListener::SetVolume(c.listener);
        AudioListener::SetPause(c.listenerPause);
        source->Play();
        Frames(2);
        EXPECT_EQ(audio().lastPeak() > 0.0f, c.heard) << c.volume << " " << c.mute << " " << c.listener;
        EXPECT_TRUE(source->isPlaying());
    }
}

TEST_F(AudioTest, DisablingOrDestroyingTheSourceStopsIt) {
    source->clip = AudioClip::Load("Sounds/Loop");
    source->loop = true;
    source->Play();
    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    // Play on an inactive object must not leave a request behind that counts as playing.
    source->Play();  // inactive: nothing starts
    EXPECT_FALSE(source->isPlaying());
    source->gameObject().SetActive(true);  // play on awake restarts it
    EXPECT_TRUE(source->isPlaying());
    DestroyImmediate(&source->gameObject());
    EXPECT_TRUE(audio().Voices().empty());
}

TEST_F(AudioTest, ThreeDSourcesFadeWithDistanceAndPan) {
    SceneObject* ear = SceneObject::Create("Ear");
    ear->AddComponent<AudioListener>();
    source->clip = AudioClip::Load("Sounds/Loop");
    source->loop = true;
    source->spatialBlend = 1;
    source->minDistance = 1;
    // The ear stands at the origin, so the distance is 10. With a minimum distance of 1 the gain
    // falls to 1/10.
    source->transform().SetPosition({10, 0, 0});  // to the listener's right
    source->Play();
    Frames(1);
    auto v = audio().Voices().at(0);
    // Panning keeps the power the same, so the gain is taken as the root mean square of both
    // sides. Fully to the right, the left is 0 and the right about 0.141, which gives 0.1.
    float gain = std::sqrt((v.gainL * v.gainL + v.gainR * v.gainR) / 2);
    EXPECT_NEAR(gain, 0.1f, 0.01f);
    EXPECT_NEAR(v.gainL, 0.0f, 1e-3f);
    // The blend may change while the sound plays and takes effect with the next mix. At 0 the
    // distance and direction no longer matter, so both sides are at full volume. The voice is read
    // again because v is a copy.
    source->spatialBlend = 0;
    Frames(1);
    v = audio().Voices().at(0);
    EXPECT_FLOAT_EQ(v.gainL, v.gainR);
    EXPECT_NEAR(v.gainL, 1.0f, 1e-4f);
}

TEST_F(AudioTest, TemplateSourcePlaysOnAwake) {
    WriteFile("Speaker.prefab.json",
              R"({"name":"Rain","components":[{"type":"AudioSource","clip":"Sounds/Loop","loop":true,"volume":0.3}]})");
    SceneObject* rain = Resources::Instantiate("Speaker");
    ASSERT_TRUE(rain);
    auto* s = rain->GetComponent<AudioSource>();
    ASSERT_TRUE(s && s->clip);
    // No frame has run yet: instantiating the template is enough to start the sound, with clip,
    // loop and volume already set from the JSON.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(audio().played().back().volume, 0.3f);
}

}  // namespace

namespace {
// Runs on the real assets instead of a temporary folder, so a sound file that can't be decoded, or
// whose length is outside 0.02 to 5 s, fails here with its path.
TEST(AudioShipped, EveryShippedSoundDecodes) {
    Resources::SetRoot(testing_support::AssetsDir());
    int count = 0;
    for (auto& e : std::filesystem::directory_iterator(testing_support::AssetsDir() / "Sounds")) {
        if (e.path().extension() != ".wav") continue;
        // Load takes the name without its extension, hence the stem.
        auto clip = AudioClip::Load("Sounds/" + e.path().stem().string());
        ASSERT_TRUE(clip) << e.path();
        EXPECT_GT(clip->length(), 0.02f) << e.path();
        EXPECT_LT(clip->length(), 5.0f) << e.path();
        ++count;
    }
    // Without this, a folder with no WAV files would pass without checking a thing.
    EXPECT_GT(count, 0);
}
}  // namespace
