// Fixture of the archive tests: a fixed local clock and runs of the game over one store.
#pragma once
#include <string>

#include "archive/GameArchives.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "platform/GameApplication.h"
#include "support/EngineTest.h"

class ArchiveTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::LocalClock::SetFixed({2026, 3, 7, 10, 0, 0});
        GameApplication::StartupScene = "";  // the application object stays in this scene
    }
    void TearDown() override {
        EngineTest::TearDown();
        GameApplication::StartupScene = "GameScene";
    }
    // Ends this run and starts the next over the same store, `days` later.
    void NewRun(int days = 0) {
        engine::LocalDateTime now = engine::LocalClock::Now();
        engine::PlayerPrefs::Save();
        engine::Engine::Instance().Reset();
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(tempDir() / "data" / "prefs.sqlite");
        engine::LocalClock::SetFixed(now.AddDays(days));
    }
    static int Sent(const std::string& name) {
        int n = 0;
        for (auto& e : engine::Analytics::Sent()) n += e.name == name;
        return n;
    }
    static int Int(const std::string& key) { return engine::PlayerPrefs::GetInt(key, -99); }
};
