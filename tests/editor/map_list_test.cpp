// The editor scene's map lists: rows, the output folder and the added rows.
#include <filesystem>

#include "EditorFixture.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/tables/MapTemplate.h"
#include "framework/ui/ListScrollRect.h"

using namespace engine;
namespace fs = std::filesystem;

TEST_F(EditorTest, TheSceneOpensTheCampaignListWithItsRowsAndTheHiddenOverlay) {
    LoadEditor();
    EditMapLis* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->gameObject().name, "Edit_MapLis");
    SceneObject* overlay = SceneObject::FindAllNamed("Adaptive_W").front();
    EXPECT_FALSE(overlay->activeSelf());
    // Rows marked IsNull stay in the table but are left out of the list, so they are not counted.
    size_t listed = 0;
    for (MapTemplate* row : MapTemplate::Lis()) listed += row->IsNull ? 0 : 1;
    EXPECT_EQ(list->lis_MapTemplate.size(), listed);
    ASSERT_FALSE(list->mDic_MapGarde.empty());
    Text* first = QelUtils::FindComponent<Text>(&list->mDic_MapGarde.at(0)->gameObject(), "Text");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), list->lis_MapTemplate[0]->key);
}

TEST_F(EditorTest, TenRowsPerPressContinueFromTheLastKeyAndTheCountIsStored) {
    LoadEditor();
    EditMapLis* list = List();
    const size_t before = list->lis_MapTemplate.size();
    // This copies the row's pointer, not a reference into the vector, so it still names the old
    // last row after the press makes the vector grow.
    const MapTemplate* last = list->lis_MapTemplate.back();
    QelUtils::FindComponent<Button>(&list->gameObject(), "btn_update")->onClick();
    ASSERT_EQ(list->lis_MapTemplate.size(), before + 10);
    EXPECT_EQ(PlayerPrefs::GetInt("Edit_MapConfigAddCount", 0), 10);
    const MapTemplate* added = list->lis_MapTemplate[before];
    // Keys are read as numbers here: if the last row's key were "120", the first added one would
    // be "121" and its map name "level_121".
    EXPECT_EQ(added->key, std::to_string(std::stoi(last->key) + 1));
    EXPECT_EQ(added->MapIndex, last->MapIndex + 1);
    EXPECT_EQ(added->MapConfigName, "level_" + added->key);
    EXPECT_EQ(MapTemplate::Tem(added->key), nullptr) << "the table itself is not changed";

    // The Hell list makes the same rows from the shared count.
    SceneManager::LoadScene("EditHellScene");
    Frames(2);
    EditHellMapLis* hell = SceneObject::FindObjectOfType<EditHellMapLis>(true);
    ASSERT_NE(hell, nullptr);
    EXPECT_EQ(hell->lis_MapTemplate.back()->MapConfigName.substr(0, 4), "hel_");
    // Nothing is pressed in this scene: the ten extra rows come from the count the campaign list
    // stored, added when the Hell list is built.
    size_t listed = 0;
    for (HellModeTemplate* row : HellModeTemplate::Lis()) listed += row->IsNull ? 0 : 1;
    EXPECT_EQ(hell->lis_MapTemplate.size(), listed + 10);
}

TEST_F(EditorTest, TheFolderIsStoredOnlyWhenBothFoldersExist) {
    LoadEditor();
    EditMapLis* list = List();
    // SetUp cleared the static folder paths, so there is no output folder yet: the list asks for
    // one in the log and opens no editor.
    list->SelectLevel(MapTemplate::Tem("1"));
    EXPECT_TRUE(log.Contains("请输入路径"));
    EXPECT_EQ(Editor(), nullptr);

    // One call makes both subfolders, switches the static paths and stores the folder; the refused
    // entry further down must leave all of that as it is here.
    list->OnEndEditPath(Folder());
    EXPECT_EQ(EditMapLis::MapConfig, Folder() + "/MapConfig/");
    EXPECT_TRUE(fs::is_directory(Folder() + "/MapBrief/"));
    EXPECT_EQ(PlayerPrefs::GetString("Edit_MapConfigPath", ""), Folder());

    // A folder under a plain file cannot be made: said on screen, nothing switched or stored.
    WriteFile("blocker", "x");
    const std::string bad = (tempDir() / "blocker" / "maps").string();
    list->OnEndEditPath(bad);
    EXPECT_EQ(EditMapLis::MapConfig, Folder() + "/MapConfig/");
    EXPECT_EQ(PlayerPrefs::GetString("Edit_MapConfigPath", ""), Folder());
    Text* tips = QelUtils::FindComponent<Text>(&list->gameObject(), "tx_tips");
    EXPECT_NE(tips->text().find("Cannot make"), std::string::npos);

    list->OnEndEditPath("");
    EXPECT_TRUE(log.Contains("请输入有效路径"));
    EXPECT_EQ(list->input->text(), "");  // the folder read when the list was made
}

// From the MapConfig folder, "../../escape" climbs past the output folder to the temp folder
// itself. The name is refused before an editor opens, and the list stays on screen so another row
// can be chosen.
TEST_F(EditorTest, AMapNameThatIsNotPlainNeverOpensAFileOutsideTheFolder) {
    LoadEditor();
    EditMapLis* list = List();
    list->OnEndEditPath(Folder());
    MapTemplate row;
    row.key = "9";
    row.MapConfigName = "../../escape";
    list->SelectLevel(&row);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(list->gameObject().activeSelf());
}

TEST_F(EditorTest, ClosingTheEditorWithoutSavingShowsTheListAgain) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    ASSERT_NE(e, nullptr);
    // Closing takes two steps: this click just shows the question, and the panel's own Close
    // button then ends the editor.
    e->OnClickClose();
    EXPECT_TRUE(e->CloseTips->activeSelf());
    QelUtils::FindComponent<Button>(&e->gameObject(), "Close")->onClick();
    Frames(2);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(SceneObject::FindAllNamed("MapEdit").empty());
    EXPECT_TRUE(List()->gameObject().activeSelf());
    // OpenMap had set the output folder, so a save would have had a place to write map 1's file;
    // its absence shows that closing wrote nothing.
    EXPECT_FALSE(fs::exists(Folder() + "/MapConfig/Map_01.json"));
}
