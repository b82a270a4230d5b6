#include "EditorFixture.h"

#include "framework/tables/MapTemplate.h"

EditMapEditor* EditorTest::OpenMap(const std::string& key) {
    EditMapLis* list = List();
    if (!list) return nullptr;
    list->OnEndEditPath(Folder());
    MapTemplate* row = MapTemplate::Tem(key);
    if (!row) {
        mNewRow.key = key;
        mNewRow.MapConfigName = "level_" + key;
        row = &mNewRow;
    }
    list->SelectLevel(row);
    Frames(2);
    return Editor();
}
