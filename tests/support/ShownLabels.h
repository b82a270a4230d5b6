// The shown labels named "@dddd" (texts of the string table, filled when a template is made) that
// show nothing: a row cloned from a list's template and never filled again.
//   EXPECT_EQ(testing_support::EmptyShownLabels(*canvas), std::vector<std::string>{});
#pragma once
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace testing_support {

inline std::vector<std::string> EmptyShownLabels(const engine::SceneObject& root) {
    std::vector<std::string> empty;
    for (engine::Text* label : root.GetComponentsInChildren<engine::Text>(false))
        if (label->gameObject().name.starts_with("@") && label->text().empty()) empty.push_back(label->gameObject().Path());
    return empty;
}

}  // namespace testing_support
