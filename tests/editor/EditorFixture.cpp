/*
 * Opens the editor on a key's table row, or on a fixture member that outlives the call.
 */
#include "EditorFixture.h"

#include "framework/tables/MapTemplate.h"

EditMapEditor* EditorTest::OpenMap(const std::string& key) {
    MapTemplate* row = MapTemplate::Tem(key);
    if (!row) {
        mNewRow.key = key;
        mNewRow.MapConfigName = "level_" + key;
        row = &mNewRow;
    }
    return OpenRow(List(), row);
}
