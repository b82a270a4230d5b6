// The saves of a start, from the first scene to the first map's objects: one commit for each
// save that has something new to write, named after the code that asked for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "gameplay/GameScene.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class StartSaves : public testing_support::EngineTest {
protected:
    // Starts as the game does (the one-time wipe, then the first scene) and runs until the first
    // map is built; answers who asked for each commit on the way.
    std::vector<std::string> Start() {
        PlayerPrefs::ClearCommits();
        GameArchives::CleanStoreOnce();
        SceneManager::LoadScene(SceneManager::FirstSceneName());
        EXPECT_TRUE(RunUntil([this] { return log.Contains("GameScene: map MapData/MapConfig/Map_01 built"); }, 300));
        std::vector<std::string> callers;
        for (int i = 0; i < PlayerPrefs::CommitCount(); ++i) callers.push_back(PlayerPrefs::CommitCaller(i));
        return callers;
    }
};

TEST_F(StartSaves, AFreshStartCommitsOnceForEachSaveWithNewValues) {
    // The wipe and the map pool's flag wait for the login's save and the map's, and writing
    // back a value the store holds changes nothing.
    // (GameArchives' Login, SetGoldCount, SetGemCount and UnclokReach, GameScene's InitOject)
    const std::vector<std::string> expected = {"Login", "SetGoldCount", "SetGemCount", "UnclokReach", "InitOject"};
    EXPECT_EQ(Start(), expected);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-Clean-2019-9-10", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OverAllMap", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-Unlock-1001", 0), 1);
}

TEST_F(StartSaves, TheNextStartOfTheDayCommitsOnlyTheMapsLoadCount) {
    Start();
    const std::filesystem::path file = PlayerPrefs::FilePath();
    engine().Reset();
    PlayerPrefs::Close();  // the run quits
    PlayerPrefs::Open(file);
    log.Clear();
    EXPECT_EQ(Start(), std::vector<std::string>{"InitOject"});
    EXPECT_EQ(PlayerPrefs::GetInt("LoadMap-Map_01", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-Clean-2019-9-10", 0), 1);  // not wiped again
}

}  // namespace
