/*
 * Tests sound playback by key and by clip path on a null audio device, with generated clips and a
 * small sound table. SampleSound2D turns a key into clip, volume and loop through the OnKey2Audio
 * resolver, passes them to Sound2D or Sound3D and remembers the returned id under that key.
 * Sound2D plays effects on AudioSource components of the application object and reuses idle ones,
 * while a 3D effect gets an object of its own. The key maps and the resolver are static, so SetUp
 * rebuilds them for each test. Tests let clips end by stepping frames.
 */
#include "framework/SampleSound2D.h"
#include "framework/Sound2D.h"

#include <cstring>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/ConfigManager.h"
#include "support/EngineTest.h"

namespace {

using engine::AudioSystem;

// A fixture folder with a sound table and two clips: "Sounds/Short" (0.05 s) and
// "Sounds/Long" (2 s), played on the null audio device.
class SoundTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto root = tempDir() / "assets";
        WriteWav(root / "Sounds/Short.wav", 0.05f);
        WriteWav(root / "Sounds/Long.wav", 2.0f);
        // The fields are key, clip path, a number, volume and loop flag. The tests rely on hum
        // having volume 0.5 and on rain having 0.8 and looping.
        WriteFile("assets/Config/SoundTemplate.txt",
                  "shot%^%Sounds/Short%^%0%^%1%^%False\n"
                  "hum%^%Sounds/Long%^%0%^%0.5%^%False\n"
                  "rain%^%Sounds/Long%^%0%^%0.8%^%True\n");
        engine::Resources::SetRoot(root);
        ConfigManager::Reset();
        // One test sets the resolver to null, so it is installed again for each test. The key maps
        // are cleared too, as they would still hold ids from the test before.
        Sound2DKey2AudioProxy::Install();
        SampleSound2D::sSoundKeys.clear();
        SampleSound2D::s3DSoundKeys.clear();
        app = engine::SceneObject::Create("__qelapplication__");
        // Both components share one object, which also carries the audio listener at the start and
        // collects the sources for 2D effects.
        app->AddComponent<Sound2D>();
        app->AddComponent<Sound3D>();
        // Comes last, so that the counts read by Played() start from zero.
        AudioSystem::Instance().ClearPlayed();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Resources::SetRoot(testing_support::AssetsDir());
        // The cached clips came from the temporary folder and are dropped, so later tests load
        // from the restored root.
        engine::AudioClip::ClearCache();
        ConfigManager::Reset();
    }
    // Writes a mono 16-bit PCM file by hand. Numbers go out in the machine's own byte order, which
    // fits the WAV format on little-endian hardware. For 0.05 s this gives 2205 samples, 4410 data
    // bytes and a RIFF size of 4446.
    static void WriteWav(const std::filesystem::path& file, float seconds) {
        std::filesystem::create_directories(file.parent_path());
        const uint32_t rate = 44100, samples = static_cast<uint32_t>(seconds * rate), bytes = samples * 2;
        std::ofstream out(file, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk, 8 for
        // the data chunk's header, together 36, plus the samples.
        out.write("RIFF", 4); u32(36 + bytes); out.write("WAVEfmt ", 8);
        // In order: format chunk length, PCM, one channel, sample rate, bytes per second, bytes
        // per sample frame, bits per sample.
        u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
        out.write("data", 4); u32(bytes);
        // A square wave with a period of 100 samples, which is 441 Hz at this rate.
        for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i % 100) < 50 ? 8000 : -8000));
    }
    int Played() const { return static_cast<int>(AudioSystem::Instance().played().size()); }

    engine::SceneObject* app = nullptr;
};

// The clip lasts 2 s, so the first sound is still busy when the second starts and a second source
// is needed. The map holds one id per key and the second play overwrites the first, so stopping by
// key reaches the later sound while the earlier one runs on.
TEST_F(SoundTest, QuickRepeatsPlayOnTwoSourcesAndTheKeyStopsOnlyTheLatest) {
    SampleSound2D::PlayEffect("hum");
    int first = SampleSound2D::sSoundKeys["hum"];
    SampleSound2D::PlayEffect("hum");
    int second = SampleSound2D::sSoundKeys["hum"];
    EXPECT_EQ(second, first + 1);
    EXPECT_NE(Sound2D::QueryEffect(first), Sound2D::QueryEffect(second));
    SampleSound2D::StopEffect("hum");
    EXPECT_TRUE(Sound2D::IsEffectPlaying(first));
    EXPECT_FALSE(Sound2D::IsEffectPlaying(second));
    EXPECT_FALSE(SampleSound2D::IsEffectPlaying("hum")) << "the key is forgotten";
    EXPECT_EQ(Sound2D::QueryEffect(first)->volume, 0.5f) << "the table's volume";
}

TEST_F(SoundTest, AReusedSourceDropsItsOldIds) {
    int old = Sound2D::PlayEffect("Sounds/Short");
    // The clip lasts about three frames; the limit of 60 only stops a hang.
    for (int i = 0; i < 60 && Sound2D::IsEffectPlaying(old); ++i) Frames(1);
    ASSERT_FALSE(Sound2D::IsEffectPlaying(old));
    // The clean-up has not run since the clip ended: the old id still names the idle source.
    int fresh = Sound2D::PlayEffect("Sounds/Long");
    // If the idle source had been reused with both ids still pointing at it, this call would
    // silence the new sound.
    Sound2D::StopEffect(old);
    EXPECT_TRUE(Sound2D::IsEffectPlaying(fresh)) << "stopping the old id must not stop the new sound";
    EXPECT_EQ(app->GetComponents<engine::AudioSource>().size(), 1u) << "the idle source was reused";
}

// A free source is taken wherever it sits among busy ones, and a busy one never.
TEST_F(SoundTest, EffectsTakeAFreeSourceWhereverItIsAndNeverABusyOne) {
    // The short clip sits between two long ones, so the source that becomes free is neither the
    // first nor the last. Waiting takes at most 60 frames, about 1 s, so the 2 s clips are still
    // playing.
    const int a = Sound2D::PlayEffect("Sounds/Long");
    const int b = Sound2D::PlayEffect("Sounds/Short");
    const int c = Sound2D::PlayEffect("Sounds/Long");
    engine::AudioSource* freed = Sound2D::QueryEffect(b);
    for (int i = 0; i < 60 && Sound2D::IsEffectPlaying(b); ++i) Frames(1);
    ASSERT_FALSE(Sound2D::IsEffectPlaying(b));
    const int d = Sound2D::PlayEffect("Sounds/Long");
    EXPECT_EQ(Sound2D::QueryEffect(d), freed);
    // Three sources are busy by now, so this sound needs a fourth. No frame runs before the
    // checks, so even this short clip is still playing.
    const int e = Sound2D::PlayEffect("Sounds/Short");
    for (int id : {a, c, d, e}) EXPECT_TRUE(Sound2D::IsEffectPlaying(id)) << id;
    EXPECT_EQ(app->GetComponents<engine::AudioSource>().size(), 4u) << "none was free for the last";
}

TEST_F(SoundTest, EndedEffectsAreForgottenAtTheNextFrame) {
    SampleSound2D::PlayEffect("shot");
    int id = SampleSound2D::sSoundKeys["shot"];
    EXPECT_GT(SampleSound2D::GetEffectTime("shot") + 1.0f, 0.0f);
    // Ten frames are about 0.17 s, enough for the 0.05 s clip to end and for the clean-up to drop
    // its id. After that the id has no source and reports time 0.
    Frames(10);
    EXPECT_FALSE(Sound2D::IsEffectPlaying(id));
    EXPECT_EQ(Sound2D::QueryEffect(id), nullptr);
    EXPECT_EQ(Sound2D::GetEffectTime(id), 0.0f);
}

// An unknown key is logged and starts nothing, whether it is asked for as an effect, as background
// or as a 3D effect.
TEST_F(SoundTest, KeysTheTableLacksPlayNothing) {
    SampleSound2D::PlayEffect("nokey");
    SampleSound2D::PlayBackground("nokey", 0.0f);
    EXPECT_EQ(Played(), 0);
    // Indexing the map adds a zero entry when the key is absent, so 0 stands for no sound in
    // either case.
    EXPECT_EQ(SampleSound2D::sSoundKeys["nokey"], 0);
    EXPECT_EQ(log.Count("确认音效配置表！key不存在nokey"), 2);
    // The background source is not created until a background clip really plays.
    EXPECT_EQ(Sound2D::BackgroundSource(), nullptr);
    auto* target = engine::SceneObject::Create("target");
    SampleSound2D::Play3DEffect(target, "nokey");
    EXPECT_TRUE(log.Contains("确实音效配置表！nokey"));
    EXPECT_EQ(Played(), 0);
}

// Effects and background both go through the resolver, so each call logs the message once and
// gives up.
TEST_F(SoundTest, WithoutAResolverNothingPlays) {
    SampleSound2D::OnKey2Audio = nullptr;
    SampleSound2D::PlayEffect("shot");
    SampleSound2D::PlayBackground("rain", 0.0f);
    EXPECT_EQ(Played(), 0);
    EXPECT_EQ(log.Count("必须做一个Key转audio信息的代理！"), 2);
}

// Asking for the clip that is already playing is ignored, so the first two calls count as one
// start. Stopping clears the remembered clip name, and so the same key starts again afterwards.
TEST_F(SoundTest, BackgroundStartsOnceAndFadesIn) {
    SampleSound2D::PlayBackground("rain", 0.0f);
    SampleSound2D::PlayBackground("rain", 0.0f);
    EXPECT_EQ(Played(), 1);
    EXPECT_TRUE(Sound2D::BackgroundSource()->loop);
    EXPECT_EQ(Sound2D::LastClipResName(), "Sounds/Long");
    SampleSound2D::StopBackground();
    EXPECT_EQ(Sound2D::LastClipResName(), "");
    SampleSound2D::PlayBackground("rain", 1.0f);
    EXPECT_EQ(Played(), 2);
    EXPECT_EQ(Sound2D::BackgroundSource()->volume, 0.0f);
    Frames(30, 1.0 / 60);
    // The fade runs evenly from 0 to the table's 0.8 in 1 s: 30 frames are 0.5 s and give 0.4.
    // After 70 frames the time is past 1 s and the volume must stay at exactly 0.8.
    EXPECT_NEAR(Sound2D::BackgroundSource()->volume, 0.4f, 0.02f);
    Frames(40, 1.0 / 60);
    EXPECT_FLOAT_EQ(Sound2D::BackgroundSource()->volume, 0.8f);
}

// The background switch is set before any source exists and must still reach the one created
// later. The effect switch is tested in both directions: on a sound already playing and on one
// started afterwards.
TEST_F(SoundTest, MuteSwitchesApplyAtOnceAndAreStored) {
    SampleSound2D::SetBackgroundMute(true);
    SampleSound2D::PlayBackground("rain", 0.0f);
    EXPECT_TRUE(Sound2D::BackgroundSource()->mute);
    SampleSound2D::SetBackgroundMute(false);
    EXPECT_FALSE(Sound2D::BackgroundSource()->mute);

    SampleSound2D::PlayEffect("hum");
    SampleSound2D::SetSoundEffectMute(true);
    EXPECT_TRUE(SampleSound2D::QueryEffect("hum")->mute) << "a playing effect";
    SampleSound2D::PlayEffect("shot");
    EXPECT_TRUE(SampleSound2D::QueryEffect("shot")->mute) << "a later effect";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IsSoundEffectMute"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IsBackgroundMute"), 0);
}

// The values are stored before anything asks for the switches, because they are read at first use.
TEST_F(SoundTest, StoredSwitchIsReadOnFirstUse) {
    engine::PlayerPrefs::SetInt("IsSoundEffectMute", 1);
    engine::PlayerPrefs::SetInt("IsBackgroundMute", 2);  // only 1 means muted
    EXPECT_TRUE(SampleSound2D::IsSoundEffectMute());
    EXPECT_FALSE(SampleSound2D::IsBackgroundMute());
}

TEST_F(SoundTest, ThreeDOneShotLivesOnItsOwnObjectUntilItEnds) {
    auto* target = engine::SceneObject::Create("target");
    target->transform().SetPosition({3, 4, 5});
    SampleSound2D::Play3DEffect(target, "shot");
    int id = SampleSound2D::s3DSoundKeys["shot"];
    engine::AudioSource* source = Sound3D::QueryEffect(id);
    ASSERT_NE(source, nullptr);
    // This reference turns false when the object is destroyed, which a raw pointer could not show.
    // The source pointer is not used again once the waiting begins.
    engine::Ref<engine::SceneObject> obj(&source->gameObject());
    EXPECT_EQ(obj->parent(), nullptr);
    // The effect takes over the target's position without becoming its child, so it does not
    // depend on the target staying alive.
    EXPECT_EQ(obj->transform().position(), engine::Vector3(3, 4, 5));
    EXPECT_EQ(source->spatialBlend, 1.0f);
    EXPECT_EQ(source->minDistance, 5.0f);
    for (int i = 0; i < 60 && obj; ++i) Frames(1);
    EXPECT_FALSE(obj) << "the object goes once the clip has ended";
    EXPECT_FALSE(Sound3D::IsEffectPlaying(id));
}

// Setting a listener takes it away from the previous owner within the same call, first from the
// application object and then from the camera, so no frame is needed between the checks.
TEST_F(SoundTest, ListenerMovesFromTheApplicationObject) {
    ASSERT_NE(app->GetComponent<engine::AudioListener>(), nullptr);
    auto* camera = engine::SceneObject::Create("camera");
    Sound3D::SetAudioListener(camera);
    EXPECT_EQ(app->GetComponent<engine::AudioListener>(), nullptr);
    EXPECT_NE(camera->GetComponent<engine::AudioListener>(), nullptr);
    auto* other = engine::SceneObject::Create("other");
    Sound3D::SetAudioListener(other);
    EXPECT_EQ(camera->GetComponent<engine::AudioListener>(), nullptr);
}

}  // namespace
