#include "app/common/ScriptActions.h"

#include <charconv>
#include <map>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/ZebTools.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingManager.h"
#include "lobby/ParkingPlace.h"
#include "lobby/ParkingPlane.h"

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

// The screen point at the middle of a UI object.
Vector2 ScreenMiddle(const SceneObject& target, RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    const Canvas* canvas = target.GetComponentInParent<Canvas>();
    return RectTransformUtility::WorldToScreenPoint(canvas ? canvas->eventCamera() : nullptr, (corners[0] + corners[2]) * 0.5f);
}

void TapOn(const std::string& path) {
    SceneObject* target = Shown(path);
    RectTransform* rect = target ? RectTransform::Of(target) : nullptr;
    if (!rect) {
        Log::Info(Str("input script: no shown \"", path, "\" to tap on"));
        return;
    }
    const Vector2 at = ScreenMiddle(*target, *rect);
    Input::InjectPointer(0, PointerAction::Down, at);
    Input::InjectPointer(0, PointerAction::Up, at);
}

// Injects `steps` of a drag one frame apart: the finger goes down at `from`, moves halfway, then
// onto `to`, and lifts there.
void DragFrames(Vector2 from, Vector2 to, int step = 0) {
    switch (step) {
        case 0: Input::InjectPointer(0, PointerAction::Down, from); break;
        case 1: Input::InjectPointer(0, PointerAction::Move, (from + to) * 0.5f); break;
        case 2: Input::InjectPointer(0, PointerAction::Move, to); break;
        default: Input::InjectPointer(0, PointerAction::Up, to); return;
    }
    Engine::Instance().PostTask([from, to, step] { DragFrames(from, to, step + 1); });
}

// "merge": a player's finger drags a gun of the lobby's board onto another of its level (the
// lowest such pair); nothing while the board takes no drag or has no pair. A full board with no
// pair and no box to open is stuck (only the bin would help): that is logged.
void Merge(const std::string&) {
    ParkingController* lobby = ParkingController::instance.get();
    ParkingManager* board = lobby ? lobby->parkingManager.get() : nullptr;
    if (!board || !lobby->gameObject().activeInHierarchy() || lobby->IsDialogShowed()) return;
    std::map<int, ParkingPlace*> seen;
    std::pair<ParkingPlace*, ParkingPlace*> pair{};
    int lowest = 0;
    bool moving = false;  // a box to open or a merge under way may still free a place
    for (const Ref<ParkingPlace>& ref : board->places) {
        ParkingPlace* place = ref.get();
        ParkingPlane* gun = place ? place->GetPlane() : nullptr;
        moving |= place && (place->GetBox() || (gun && gun->IsMerge));
        if (!gun || gun->IsMerge || !lobby->CanMergeLevel(gun->Level())) continue;
        const int level = gun->Level();
        auto [it, fresh] = seen.emplace(level, place);
        if (!fresh && (!pair.first || level < lowest)) {
            pair = {place, it->second};
            lowest = level;
        }
    }
    RectTransform* from = pair.first ? RectTransform::Of(pair.first->gameObject()) : nullptr;
    RectTransform* to = pair.second ? RectTransform::Of(pair.second->gameObject()) : nullptr;
    if (!from || !to) {
        if (!moving && !board->GetEmptyPlace()) Log::Info("input script: merge: the board is full and holds no pair");
        return;
    }
    DragFrames(ScreenMiddle(pair.first->gameObject(), *from), ScreenMiddle(pair.second->gameObject(), *to));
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
    Input::AddScriptAction("merge", Merge);
}

}  // namespace app
