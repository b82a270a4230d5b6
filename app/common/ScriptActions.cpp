#include "app/common/ScriptActions.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/ZebTools.h"

namespace app {
namespace {

using namespace engine;

// The first shown object below `parent` named `name`, depth first in child order.
SceneObject* ShownBelow(const SceneObject& parent, const std::string& name) {
    for (const auto& child : parent.children()) {
        if (!child->activeSelf()) continue;
        if (child->name == name) return child.get();
        if (SceneObject* found = ShownBelow(*child, name)) return found;
    }
    return nullptr;
}

// The first shown object named `path` ("NAME" or "NAME/CHILD").
SceneObject* Shown(const std::string& path) {
    const size_t slash = path.find('/');
    for (SceneObject* o : SceneObject::FindAllNamed(path.substr(0, slash))) {
        if (!o->activeInHierarchy()) continue;
        if (slash == std::string::npos) return o;
        if (SceneObject* child = ShownBelow(*o, path.substr(slash + 1))) return child;
    }
    return nullptr;
}

void TapOn(const std::string& path) {
    SceneObject* target = Shown(path);
    RectTransform* rect = target ? RectTransform::Of(target) : nullptr;
    if (!rect) {
        Log::Info(Str("input script: no shown \"", path, "\" to tap on"));
        return;
    }
    const auto corners = rect->GetWorldCorners();
    const Canvas* canvas = target->GetComponentInParent<Canvas>();
    const Vector2 at = RectTransformUtility::WorldToScreenPoint(canvas ? canvas->eventCamera() : nullptr,
                                                                (corners[0] + corners[2]) * 0.5f);
    Input::InjectPointer(0, PointerAction::Down, at);
    Input::InjectPointer(0, PointerAction::Up, at);
}

void Seed(const std::string& args) {
    unsigned seed = 0;
    auto [end, ec] = std::from_chars(args.data(), args.data() + args.size(), seed);
    if (ec != std::errc() || end != args.data() + args.size()) {
        Log::Warning(Str("input script: seed needs a whole number, not \"", args, "\""));
        return;
    }
    ZebTools::RandomSource().seed(seed);
}

}  // namespace

void AddScriptActions() {
    Input::AddScriptAction("tapon", TapOn);
    Input::AddScriptAction("seed", Seed);
}

}  // namespace app
