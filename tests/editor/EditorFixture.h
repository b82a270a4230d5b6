// The editor scene for a test: loaded from its scene file with the game's assets, the
// application object kept in it, and short helpers to reach the list and the map editor.
#pragma once
#include <string>

#include "editor/EditMapEditor.h"
#include "editor/EditMapLis.h"
#include "framework/tables/MapTemplate.h"
#include "engine/Engine.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

class EditorTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        app.Make();
        EditMapLis::MapConfig.clear();
        EditMapLis::MapBrief.clear();
        EditHellMapLis::MapConfig.clear();
        EditHellMapLis::MapBrief.clear();
    }
    void LoadEditor(bool hell = false) {
        engine::SceneManager::LoadScene(hell ? "EditHellScene" : "EditScene");
        Frames(2);
    }
    EditMapLis* List() const { return engine::SceneObject::FindObjectOfType<EditMapLis>(true); }
    EditMapEditor* Editor() const { return engine::SceneObject::FindObjectOfType<EditMapEditor>(true); }
    // Opens the map editor on campaign row `key` with the output folder under the temp folder;
    // a key the table lacks opens a new, empty map of that key.
    EditMapEditor* OpenMap(const std::string& key);
    // Opens the map editor on `row` of the list on screen (campaign or Hell).
    template <typename List, typename Row>
    EditMapEditor* OpenRow(List* list, Row* row) {
        if (!list) return nullptr;
        list->OnEndEditPath(Folder());
        list->SelectLevel(row);
        Frames(2);
        return Editor();
    }
    std::string Folder() const { return (tempDir() / "maps").string(); }
    // A new, empty map holding one target (record 0), its controller.
    EditMoveTargetController* MapWithOneTarget() {
        LoadEditor();
        EditMapEditor* e = OpenMap("999999");
        e->OnClickAddObj("test_1");
        Frames(2);
        return e->Record(0)->component.get();
    }
    // A new, empty map holding one boss with a shield of two pieces (records 0, 1 and 2).
    EditMapEditor* MapWithAShieldedBoss() {
        LoadEditor();
        EditMapEditor* e = OpenMap("999999");
        e->OnClickAddObj("boss_0");
        e->Record(0)->component->OnChanged_Float_4(2);
        Frames(2);
        return e;
    }

    testing_support::AppInScene app;
    MapTemplate mNewRow;
};
