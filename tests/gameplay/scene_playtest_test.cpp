// A play-test started from the level editor: the game scene plays the group the editor chose and
// reads the maps the editor saved in its output folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "gameplay/MapConfigFile.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;
namespace map = MapConfigFile;

namespace {

// Five campaign rows on the shipped maps 1 to 5 (two targets on map 1, three on map 2).
std::string FiveRows() {
    std::string csv;
    for (int i = 1; i <= 5; ++i)
        csv += Str("k", i, "%^%", i, "%^%", i - 1, "%^%Map_0", i, "%^%5%^%False%^%%^%%^%False", i < 5 ? "%-%" : "");
    return csv;
}

// One counted target.
const char* const kTarget = R"({"name":"Edit_Target","istarger":"1","loadlevel":"0","objname":"target01","linepos":"0|2"})";

class ScenePlayTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
        app.Make();
        MapTemplate::SetSerializeCsv(FiveRows());
    }
    void TearDown() override {
        GameSetting::Unload();  // the play-test flag lasts the run: not into the next test
        ConfigManager::Reset();
        EngineTest::TearDown();
    }
    void PlayTest(std::vector<std::string> group) {
        GameSetting* setting = GameSetting::Instance();
        setting->IsEdit = true;
        std::copy(group.begin(), group.end(), setting->lis_Level.begin());
    }
    GameScene* Open() {
        SceneManager::LoadScene("GameScene");
        Frames(1);
        return GameScene::instance.get();
    }
    std::string Folder() const { return (tempDir() / "maps").string(); }
    testing_support::AppInScene app;
};

}  // namespace

TEST_F(ScenePlayTest, TheGroupIsTheChosenOneFromItsFirstMap) {
    PlayTest({"k3", "k4", "k5", "k1", "k2"});
    PlayerPrefs::SetInt(GameScene::kGroupPlaceKey, 3);  // where the campaign was left
    GameScene* scene = Open();
    ASSERT_NE(scene, nullptr);
    std::vector<std::string> keys;
    for (MapTemplate* row : scene->Lis_NowMapTemp) keys.push_back(row ? row->key : "-");
    EXPECT_EQ(keys, (std::vector<std::string>{"k3", "k4", "k5", "k1", "k2"}));
    EXPECT_EQ(scene->NowMapIndex, 0);
    EXPECT_TRUE(log.Contains("map MapData/MapConfig/Map_03 built"));
}

TEST_F(ScenePlayTest, AMapSavedInTheEditorsFolderIsPlayedFromThere) {
    const std::string saved = Folder() + "/MapConfig/Map_01.json";
    const std::string shipped = "map MapData/MapConfig/Map_01 built 2 objects";
    struct Case {
        const char* what;
        bool playTest;
        bool folderStored;
        std::string file;  // of map 1 in the folder; "" for none
        std::string logged;
        bool folder = false;  // a folder in the file's place
    } cases[] = {
        {"saved", true, true, map::EncryptText(R"({"root":[)" + std::string(kTarget) + "]}"),
         "map " + saved + " built 1 objects, 1 counted targets"},
        {"not saved", true, true, "", shipped},
        {"no play-test", false, true, map::EncryptText(R"({"root":[]})"), shipped},
        {"no folder chosen", true, false, map::EncryptText(R"({"root":[]})"), shipped},
        // A broken save is named, and the next map of the group is played.
        {"a file that does not decrypt", true, true, "not a map", "map file " + saved + " is missing or does not decrypt"},
        // Neither read nor stood in for by the shipped map: skipped as one that does not decrypt.
        {"a folder in the file's place", true, true, "", saved + " cannot be read: it is a folder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Folder());
        if (!c.file.empty()) WriteFile("maps/MapConfig/Map_01.json", c.file);
        if (c.folder) std::filesystem::create_directories(saved);
        PlayerPrefs::DeleteAll();
        if (c.folderStored) PlayerPrefs::SetString(map::kEditorFolderKey, Folder());
        GameSetting::Unload();
        if (c.playTest) PlayTest({"k1", "k2", "k3", "k4", "k5"});
        log.Clear();
        ASSERT_NE(Open(), nullptr);
        Frames(3);  // the check after the build
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        if (c.folder) {
            EXPECT_TRUE(log.Contains("map file " + saved + " is missing or does not decrypt"));
        }
    }
    EXPECT_TRUE(log.Contains("map MapData/MapConfig/Map_02 built")) << "after the broken save";
    EXPECT_FALSE(log.Contains("map MapData/MapConfig/Map_01 built")) << "the shipped map does not stand in for it";
}
