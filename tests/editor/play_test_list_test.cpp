// The play-test list: the maps a play-test plays, and the trip from the editor to the game.
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "editor/MapLis.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"

using namespace engine;

namespace {

// The two columns of a campaign row that these cases vary; the other fields keep their defaults.
struct Row {
    const char* key;
    int mapIndex;
};

// Builds table rows from the short form and returns the keys of a group of five. A pick whose key
// is listed is passed as that very row, so its own mapIndex is not used; otherwise a separate row
// carries the pick's key and place.
std::vector<std::string> Keys(const std::vector<Row>& listed, const Row& pick) {
    // Sized once before the loop, because the pointers taken below would dangle if the vector
    // grew.
    std::vector<MapTemplate> rows(listed.size());
    std::vector<MapTemplate*> pointers;
    const MapTemplate* chosen = nullptr;
    for (size_t i = 0; i < listed.size(); ++i) {
        rows[i].key = listed[i].key;
        rows[i].MapIndex = listed[i].mapIndex;
        pointers.push_back(&rows[i]);
        if (std::string(listed[i].key) == pick.key) chosen = &rows[i];
    }
    MapTemplate outside;  // a row that is not listed
    outside.key = pick.key;
    outside.MapIndex = pick.mapIndex;
    return MapLis::PlayTestKeys(pointers, chosen ? *chosen : outside, 5);
}

}  // namespace

TEST(PlayTestKeys, TheMapsAfterThePickWrapToTheLowestListedMap) {
    const std::vector<Row> five = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}};
    // The pick comes first, then the rows after it by place, then the lowest place again until
    // there are five keys. From place 4 of 5 that gives 4, 5, 1, 2, 3. A pick that is not listed
    // appears once and is not met again on the wrap: 3, 4, 1, 2, 4. With nothing listed the pick
    // fills all five.
    struct Case {
        const char* what;
        std::vector<Row> listed;  // in table order
        Row pick;
        std::vector<std::string> keys;
    } cases[] = {
        {"the first map", five, {"1", 1}, {"1", "2", "3", "4", "5"}},
        // Campaign places start at 1: the wrap takes map 1, with nothing skipped or made up.
        {"near the end", five, {"4", 4}, {"4", "5", "1", "2", "3"}},
        {"the last map", five, {"5", 5}, {"5", "1", "2", "3", "4"}},
        // Map 3 is marked IsNull, so not listed: it leaves no hole in the group.
        {"a gap", {{"1", 1}, {"2", 2}, {"4", 4}, {"5", 5}, {"6", 6}}, {"2", 2}, {"2", "4", "5", "6", "1"}},
        {"places beyond the list's length", {{"a", 10}, {"b", 20}, {"c", 30}}, {"b", 20}, {"b", "c", "a", "b", "c"}},
        {"a table out of campaign order", {{"3", 3}, {"1", 1}, {"2", 2}}, {"1", 1}, {"1", "2", "3", "1", "2"}},
        {"two rows at one place", {{"1", 1}, {"2", 2}, {"2b", 2}, {"3", 3}}, {"2", 2}, {"2", "2b", "3", "1", "2"}},
        {"a pick that is not listed", {{"1", 1}, {"2", 2}, {"4", 4}}, {"3", 3}, {"3", "4", "1", "2", "4"}},
        {"one listed map", {{"7", 7}}, {"7", 7}, {"7", "7", "7", "7", "7"}},
        {"nothing listed", {}, {"7", 7}, {"7", "7", "7", "7", "7"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Keys(c.listed, c.pick), c.keys) << c.what;
}

namespace {

// Six campaign rows, the third marked IsNull, all on map file Map_01.
std::string SixRows() {
    std::string csv;
    // "%^%" stands between fields and "%-%" between rows, so the sixth row ends without a row
    // mark. The third field runs from 0 to 4 and is 0 again for the sixth row.
    for (int i = 1; i <= 6; ++i)
        csv += Str("k", i, "%^%", i, "%^%", (i - 1) % 5, "%^%Map_01%^%5%^%", i == 3 ? "True" : "False",
                   "%^%%^%%^%False", i < 6 ? "%-%" : "");
    return csv;
}

// Runs the editor scene on the six rows of SixRows, so the expected groups don't depend on the
// game's own campaign table.
class PlayTestList : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ConfigManager::Initialize();
        // This comes after Initialize and before a test loads the scene, so the lists are built
        // from these six rows.
        MapTemplate::SetSerializeCsv(SixRows());
    }
    void TearDown() override {
        GameSetting::Unload();  // the play-test flag lasts the run: not into the next test
        ConfigManager::Reset();
        EditorTest::TearDown();
    }
    // Inactive objects are searched too, since the play-test list starts hidden.
    MapLis* PlayTest() const { return SceneObject::FindObjectOfType<MapLis>(true); }
    // Runs the button's handler directly, with no pointer or hit test; the button must exist under
    // `root`.
    static void Press(SceneObject* root, const char* button) { QelUtils::FindComponent<Button>(root, button)->onClick(); }
    // The row view showing `key`; null when none does.
    static Button* RowButton(MapLis* list, const std::string& key) {
        // Looks just at the views the list holds now, so null means that no view shows the key,
        // not that the row is missing from lis_MapTemplate. The label and the button sit on the
        // same object.
        for (auto& [slot, view] : list->mDic_MapGarde)
            if (Text* t = view ? QelUtils::FindComponent<Text>(&view->gameObject(), "Text") : nullptr)
                if (t->text() == key) return t->gameObject().GetComponent<Button>();
        return nullptr;
    }
};

}  // namespace

TEST_F(PlayTestList, ItsButtonSwapsTheMapListForTheListedMapsAndBack) {
    LoadEditor();
    MapLis* test = PlayTest();
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(test->gameObject().activeSelf());
    Press(&List()->gameObject(), "btn_playtest");
    EXPECT_TRUE(test->gameObject().activeSelf());
    EXPECT_FALSE(List()->gameObject().activeSelf());
    std::vector<std::string> keys;
    for (MapTemplate* row : test->lis_MapTemplate) keys.push_back(row->key);
    // k3 is marked IsNull, so the list goes from k2 straight to k4.
    EXPECT_EQ(keys, (std::vector<std::string>{"k1", "k2", "k4", "k5", "k6"}));
    EXPECT_NE(RowButton(test, "k4"), nullptr);
    EXPECT_EQ(RowButton(test, "k3"), nullptr);

    Press(&test->gameObject(), "btn_back");
    EXPECT_FALSE(test->gameObject().activeSelf());
    EXPECT_TRUE(List()->gameObject().activeSelf());
}

TEST_F(PlayTestList, ARowStartsTheGameOnThatMapAndTheMapsAfterIt) {
    LoadEditor();
    Press(&List()->gameObject(), "btn_playtest");
    Button* row = RowButton(PlayTest(), "k5");
    ASSERT_NE(row, nullptr);
    row->onClick();
    // The handler has set the flag and the group by the time it returns, so both are checked
    // before a frame runs.
    EXPECT_TRUE(GameSetting::Instance()->IsEdit);
    // From k5 the group takes k6, wraps to k1 and k2, passes over the unlisted k3 and ends with
    // k4.
    const std::vector<std::string> group = {"k5", "k6", "k1", "k2", "k4"};
    EXPECT_EQ(std::vector<std::string>(GameSetting::Instance()->lis_Level.begin(), GameSetting::Instance()->lis_Level.end()),
              group);

    Frames(90);  // the fades of the loading scene
    GameScene* scene = GameScene::instance.get();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "GameScene");
    std::vector<std::string> played;
    // A null row is written as "-", so it shows up as a mismatch in the comparison instead of
    // stopping the test with a crash.
    for (MapTemplate* r : scene->Lis_NowMapTemp) played.push_back(r ? r->key : "-");
    EXPECT_EQ(played, group);
    // The game starts on the first map of the group, which is the row that was pressed.
    EXPECT_EQ(scene->NowMapIndex, 0);
}

TEST_F(PlayTestList, TheHellListHasNoPlayTest) {
    LoadEditor(true);
    // The search covers inactive objects, so null means the Hell scene has no such list at all,
    // not a hidden one.
    EXPECT_EQ(PlayTest(), nullptr);
    EXPECT_EQ(QelUtils::FindComponent<Button>(&SceneObject::FindObjectOfType<EditHellMapLis>(true)->gameObject(), "btn_playtest"),
              nullptr);
}
