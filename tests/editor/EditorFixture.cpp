#include "EditorFixture.h"

#include "framework/tables/MapTemplate.h"

EditMapEditor* EditorTest::OpenMap(const std::string& key) {
    EditMapLis* list = List();
    if (!list) return nullptr;
    list->OnEndEditPath(Folder());
    list->SelectLevel(MapTemplate::Tem(key));
    Frames(2);
    return Editor();
}
