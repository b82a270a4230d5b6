// Building a map in the game scene: golden-pig levels, maps that cannot be played (which give
// way to the next map), counted lines that never register, and the place within a group that a
// restart goes on from.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/ObjectGoldenPig.h"
#include "panels/HomePanel.h"
#include "panels/TouchPanel.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;
namespace fs = std::filesystem;
namespace map = MapConfigFile;

namespace {

// Ten campaign rows; row 1 plays `firstMap`, the others the shipped first map (two targets).
std::string FixtureTable(const std::string& firstMap) {
    std::string csv;
    // Row i goes to group (i - 1) % 5, so rows 1 and 6 share group 0 and rows 5 and 10 share group
    // 4. Row 10 gets no %-%, so the text does not end in a row separator.
    for (int i = 1; i <= 10; ++i)
        csv += Str("k", i, "%^%", i, "%^%", (i - 1) % 5, "%^%", i == 1 ? firstMap : "Map_01", "%^%5%^%False%^%%^%%^%False",
                   i < 10 ? "%-%" : "");
    return csv;
}

std::string Document(const std::string& lines) { return R"({"root":[)" + lines + "]}"; }

// A counted target that is there from the first build: "istarger" 1 makes it count, where -1 would
// leave it out, and "loadlevel" 0 asks for no earlier build.
const char* const kTarget = R"({"name":"Edit_Target","istarger":"1","loadlevel":"0","objname":"target01","linepos":"0|2"})";

// Each test works on its own copy of the assets, so it can add maps where the scene looks for them
// while the shipped ones stay untouched.
class SceneMapBuild : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
        app.Make();
        const fs::path root = tempDir() / "assets";
        fs::copy(testing_support::AssetsDir(), root, fs::copy_options::recursive);
        Resources::SetRoot(root);
    }
    void TearDown() override {
        ConfigManager::Reset();
        EngineTest::TearDown();
    }
    // A map file `name` holding `text`, encrypted as the shipped maps are.
    void MapFile(const std::string& name, const std::string& plain) {
        WriteFile("assets/MapData/MapConfig/" + name + ".txt", map::EncryptText(plain));
    }
    // The table is replaced before the scene loads, because the scene picks its maps while it
    // starts. The stored progress is left alone, so a second call in one test acts as a restart of
    // the game.
    void Open(const std::string& firstMap) {
        MapTemplate::SetSerializeCsv(FixtureTable(firstMap));
        SceneManager::LoadScene("GameScene");
        Frames(1);
        scene = GameScene::instance.get();
        ASSERT_NE(scene, nullptr);
    }
    TouchPanel* Touch() const { return scene->sTouchPanel.get(); }
    // The index alone is not enough: it can already name a map whose aiming layer is still
    // blocked, as right after a build. A missing aiming layer counts as not open, so the check can
    // be repeated while screens change.
    bool FiringOpenOn(int index) const { return scene->NowMapIndex == index && Touch() && !Touch()->IsLevelEnd; }
    std::string LevelLabel() const {
        HomePanel* home = scene->sHomePanel.get();
        Text* label = home ? QelUtils::FindComponent<Text>(&home->gameObject(), "tx_level") : nullptr;
        return label ? label->text() : "";
    }

    GameScene* scene = nullptr;
    testing_support::AppInScene app;
};

}  // namespace

TEST_F(SceneMapBuild, APigLevelOpensFiringAfterHalfASecondAndOnlyItsPigsEndIt) {
    MapFile("Pigs", Document(R"({"name":"Edit_Guide","guide":"0"},{"name":"Edit_Guide","guide":"1"},
                                {"name":"Edit_Length","one":"3","two":"2","three":"0"})"));
    Open("Pigs");
    ASSERT_EQ(scene->Lis_ObjectGoldenPig.size(), 3u);
    EXPECT_EQ(scene->BulletCount, -1);
    EXPECT_TRUE(Touch()->IsLevelEnd);
    const GameSetting* setting = GameSetting::Instance();
    for (const auto& ref : scene->Lis_ObjectGoldenPig) {
        ObjectGoldenPig* pig = ref.get();
        ASSERT_NE(pig, nullptr);
        EXPECT_EQ(pig->Health, 2);
        EXPECT_EQ(pig->HitGold.x, setting->HellModelPigGold.x);
        EXPECT_EQ(pig->DieGold.y, setting->HellModelPigDie.y);
        ASSERT_TRUE(pig->ScreenCorners.has_value());
    }
    // With the frame that Open ran, 25 frames at 60 a second make about 0.42 s, still short of the
    // 500 ms; the 8 below bring it to 33 frames, or 0.55 s.
    Frames(24);  // 0.4 s
    EXPECT_TRUE(Touch()->IsLevelEnd);
    Frames(8);
    EXPECT_FALSE(Touch()->IsLevelEnd) << "firing opens 500 ms after the build";

    // No target is registered, so the usual round-end check would pass: it must not end the map.
    scene->OnHitSomething();
    EXPECT_FALSE(scene->IsMapEnd);
    // Two hits use up a Health of 2, so these four kill pigs 0 and 1, the hits taking turns
    // between them. The third pig then needs its own two before the map may end.
    int gold = 0;
    for (int i = 0; i < 2; ++i)
        for (size_t p = 0; p < 2; ++p) scene->Lis_ObjectGoldenPig[p]->Injured(Vector3::zero(), gold);
    EXPECT_FALSE(scene->IsMapEnd) << "one pig is left";
    scene->Lis_ObjectGoldenPig[2]->Injured(Vector3::zero(), gold);
    scene->Lis_ObjectGoldenPig[2]->Injured(Vector3::zero(), gold);
    EXPECT_TRUE(Touch()->IsLevelEnd) << "the last pig's death blocks the aiming layer at once";
    // The aiming layer closes at once but the change of map waits: after 2.5 s the index is still
    // 0, and the win is stored by the time the next map opens.
    Frames(150);  // 2.5 s
    EXPECT_EQ(scene->NowMapIndex, 0);
    EXPECT_TRUE(RunUntil([&] { return FiringOpenOn(1); })) << "then the map counts as won";
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OverMap-k1"), 1);
}

TEST_F(SceneMapBuild, APigLevelWithoutPigsEndsAtOnce) {
    // Unlike the map above, this one has a single guide line, a fractional "one" and no "three".
    // The pig list stays empty, and with no pig to kill the map has to end by itself.
    MapFile("NoPigs", Document(R"({"name":"Edit_Guide","guide":"1"},{"name":"Edit_Length","one":"5.5","two":"3"})"));
    Open("NoPigs");
    EXPECT_TRUE(scene->Lis_ObjectGoldenPig.empty());
    EXPECT_TRUE(RunUntil([&] { return FiringOpenOn(1); }));
    EXPECT_TRUE(log.Contains("without pigs"));
}

// Whatever keeps a map from opening firing, the player goes on with the next map.
TEST_F(SceneMapBuild, AMapThatCannotBePlayedGivesWayToTheNextOne) {
    struct Case {
        const char* label;
        std::string file;  // the plain document, or "" for no file
        bool encrypt;
    } cases[] = {
        {"missing", "", true},
        {"not_encrypted", "this is no map", false},
        {"not_json", "{\"root\":[", true},
        {"no_root", R"({"lines":[]})", true},
        {"too_deep", Document(std::string(5000, '[') + std::string(5000, ']')), true},
        {"no_counted_target", Document(R"({"name":"Edit_Obstacle","loadlevel":"0","objname":"brick01","linepos":"0|1"},
            {"name":"Edit_Target","istarger":"-1","loadlevel":"0","objname":"target01","linepos":"1|1"})"), true},
        {"counted_target_without_model",
         Document(R"({"name":"Edit_Target","istarger":"1","loadlevel":"0","objname":"nothing","linepos":"0|1"})"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the place and level that the case before stored; with them kept, the scene would
        // start at index 1 and pass without meeting the broken map.
        PlayerPrefs::DeleteAll();
        log.Clear();
        const std::string name = std::string("Broken_") + c.label;
        if (!c.file.empty()) {
            if (c.encrypt) MapFile(name, c.file);
            else WriteFile("assets/MapData/MapConfig/" + name + ".txt", c.file);
        }
        Open(name);
        ASSERT_TRUE(RunUntil([&] { return FiringOpenOn(1); }, 120)) << "the next map is played";
        EXPECT_TRUE(log.Contains("row k1 cannot be played"));
        EXPECT_EQ(GameArchives::LevelIndex(), 2) << "the broken map counts as passed";
        EXPECT_EQ(PlayerPrefs::GetInt(GameScene::kGroupPlaceKey), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("GA-OverMap-k1"), 0) << "but not as won";
        EXPECT_EQ(LevelLabel(), "Level 2");
    }
}

TEST_F(SceneMapBuild, CountedLinesThatNeverRegisterDoNotHoldFiringBack) {
    // Both lines count, but the model "nothing" yields no target. One of the two registers, and
    // the one still outstanding is logged and dropped, which brings TargetCount to 0 and lets
    // firing open.
    MapFile("Half", Document(std::string(kTarget).append(
                             R"(,{"name":"Edit_Target","istarger":"1","loadlevel":"0","objname":"nothing","linepos":"2|2"})")));
    Open("Half");
    ASSERT_TRUE(RunUntil([&] { return FiringOpenOn(0); }, 10));
    EXPECT_EQ(scene->TargetCount, 0);
    EXPECT_EQ(scene->Lis_BrokenControl.size(), 1u);
    EXPECT_TRUE(log.Contains("1 counted targets of the map never registered"));
}

// A restart goes on from the map that comes next in the group; a store from before the place
// was kept starts the group afresh; the label names the map on the board either way.
TEST_F(SceneMapBuild, ARestartGoesOnWhereTheGroupWasLeft) {
    MapFile("One", Document(kTarget));
    Open("One");
    ASSERT_TRUE(RunUntil([&] { return FiringOpenOn(0); }));
    EXPECT_EQ(LevelLabel(), "Level 1");
    // Loops over a copy, since breaking a target may change the scene's own list. The map has one
    // target, so breaking it wins the map.
    for (const auto& ref : std::vector(scene->Lis_BrokenControl.begin(), scene->Lis_BrokenControl.end())) {
        BrokenControl* c = ref.get();
        ASSERT_TRUE(c->CanBreakToPieces(c->transform().position()));
        c->DelayBroken(QelApplication::TapticImpactType::Light);
    }
    ASSERT_TRUE(RunUntil([&] { return FiringOpenOn(1); }));
    EXPECT_EQ(PlayerPrefs::GetInt(GameScene::kGroupPlaceKey), 1);

    Open("One");  // the game started again
    EXPECT_EQ(scene->NowMapIndex, 1);
    EXPECT_EQ(LevelLabel(), "Level 2");

    PlayerPrefs::DeleteKey(GameScene::kGroupPlaceKey);
    // Group 1 without a place starts at index 0, and 1 * 5 + 0 + 1 gives map 6. The label follows
    // that map and not the stored level of 7, which would belong to index 1.
    PlayerPrefs::SetInt("GA-OverLevelGroup", 1);
    PlayerPrefs::SetInt("GA-LevelIndex", 7);
    Open("One");
    EXPECT_EQ(scene->NowMapIndex, 0);
    EXPECT_EQ(LevelLabel(), "Level 6") << "map 6 is on the board";
}
