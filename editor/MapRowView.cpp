/*
 * Builds and labels the rows shared by the editor's map lists: Make clones the template, Bind
 * attaches text and tap action, and Label decides what the text says.
 */
#include "editor/MapRowView.h"

#include <filesystem>

#include "engine/ui/Text.h"
#include "framework/QelUtils.h"

using namespace engine;

namespace MapRowView {

SceneObject* Make(RectTransform* model, RectTransform* content) {
    if (!model || !content) {
        Log::Error("map list: no row template \"GardeModel\" or no list \"Content\"; no row made");
        return nullptr;
    }
    SceneObject* view = model->gameObject().Clone(&content->gameObject());
    view->SetActive(true);
    return view;
}

void Bind(SceneObject* view, const std::string& key, std::function<void()> pick) {
    SceneObject* label = view ? QelUtils::FindGameObjectByNameInAllChildren(view, "Text") : nullptr;
    if (!label) return;
    if (Text* t = label->GetComponent<Text>()) t->SetText(key);
    if (Button* b = label->GetComponent<Button>()) {
        // Views are reused while scrolling, so without this a tap would also pick the rows the
        // view showed earlier.
        b->onClick.Clear();
        b->onClick += std::move(pick);
    }
}

std::string Label(const std::string& key, const std::string& fileName, const std::string& mapConfig,
                  const std::string& mapBrief) {
    if (mapConfig.empty() || mapBrief.empty()) return key;
    // With an error code, exists answers false on a failed check instead of throwing, so an
    // unreadable folder cannot break the list.
    std::error_code ec;
    const bool saved = std::filesystem::exists(mapConfig + "//" + fileName + ".json", ec);
    if (!saved || std::filesystem::exists(mapBrief + "/" + fileName + ".png", ec)) return key;
    return key + "   (no thumbnail: save it again)";
}

}  // namespace MapRowView
