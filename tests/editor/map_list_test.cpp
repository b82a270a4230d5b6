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
    size_t listed = 0;
    for (MapTemplate* row : MapTemplate::Lis()) listed += row->IsNull ? 0 : 1;
    EXPECT_EQ(list->lis_MapTemplate.size(), listed);
    ASSERT_FALSE(list->mDic_MapGarde.empty());
    Text* first = QelUtils::FindComponent<Text>(&list->mDic_MapGarde.at(0)->gameObject(), "Text");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), list->lis_MapTemplate[0]->key);
}
