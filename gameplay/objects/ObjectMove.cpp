/*
 * Builds a moving object from one map line and then keeps it moving by chained legs. SuperOnStart
 * has LoadJson check the line, load the model and lay the track markers; a scale tween follows,
 * and its completion starts MovePath or RandomPath. Both only choose the next index and leave the
 * travel to Leg, which calls them again by name after the stop. pahtpoint and lis_TrackPoint are
 * the state they share, so the track must be filled before the first leg.
 */
#include "gameplay/objects/ObjectMove.h"

#include <algorithm>

#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "gameplay/MapConfigFile.h"

using namespace engine;
namespace map = MapConfigFile;

REGISTER_COMPONENT(ObjectMove);

namespace {
constexpr float kGrowTime = 0.3f;

// A pool name from a map line: folders below the template root, each a plain name.
bool IsPoolPath(const std::string& name) {
    // Checks the name folder by folder: for "a/b" it tests "a", moves start to 2, finds no further
    // slash and tests "b". On that last part end is npos, so end - start is huge and substr cuts
    // it at the end of the text.
    if (name.empty()) return false;
    size_t start = 0;
    while (true) {
        const size_t end = name.find('/', start);
        if (!map::IsPlainName(std::string_view(name).substr(start, end - start))) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// The text is written to out even when the key is missing or null, and then it is the default "".
// Only the return value tells the two cases apart.
bool Required(const map::MapNode& line, map::Key key, const char* name, std::string& out) {
    out = map::MemberText(line, key, "");
    if (line.NonNull(key)) return true;
    Log::Warning(Str("ObjectMove: map line without \"", name, "\"; it stays as it is"));
    return false;
}
}  // namespace

void ObjectMove::SuperOnAwake() {
    ScenePrefab = QelUtils::FindGameObjectByName(&gameObject(), "Object");
    RegisterMethod("MovePath", &ObjectMove::MovePath);
    RegisterMethod("RandomPath", &ObjectMove::RandomPath);
}

bool ObjectMove::LoadJson(const map::MapNode& line) {
    std::string objz, movetype, speed, objname, istarger, linepos, vec;
    using map::Key;
    // The chain stops at the first missing key, so one line logs at most one missing name.
    if (!Required(line, Key::objz, "objz", objz) || !Required(line, Key::movetype, "movetype", movetype) ||
        !Required(line, Key::speed, "speed", speed) || !Required(line, Key::objname, "objname", objname) ||
        !Required(line, Key::istarger, "istarger", istarger) || !Required(line, Key::linepos, "linepos", linepos) ||
        !Required(line, Key::vec, "vec", vec))
        return false;
    float z = 0;
    Vector2 unused;
    std::vector<Vector3> points = map::ParseTrack(vec);
    // All values are converted before anything is created, so a bad line leaves no markers or
    // model behind. linepos is only checked; the start position comes from the track.
    if (!map::TryParseDecimal(objz, z) || !map::TryParseInteger(movetype, MoveType) || !map::TryParseDecimal(speed, Speed) ||
        !map::TryParseInteger(istarger, IsTarget) || !map::ParseLinePos(linepos, unused) || points.empty()) {
        Log::Warning("ObjectMove: a map line value does not convert; it stays as it is");
        return false;
    }
    SceneObject* part = ScenePrefab.get();
    if (!part) return false;
    // A bad or missing model is logged but does not fail the load: the part still gets its track
    // and moves.
    if (!IsPoolPath(objname)) {
        Log::Warning(Str("ObjectMove: model name \"", objname, "\" is not a pool name"));
    } else if (SceneObject* model = PoolManager::Instance()->CreatePool(objname, PoolType::Object, &part->transform())) {
        model->transform().SetLocalPosition(Vector3::zero());
        if (auto* broken = model->GetComponent<BrokenControl>(); broken && IsTarget == 1 && ED_OnIsTarget) ED_OnIsTarget(broken);
    } else {
        Log::Warning("没有这个物体");
    }
    for (size_t i = 0; i < points.size(); ++i) {
        // A point's z is its stop time, not its depth, which comes from objz. With objz 10, the
        // point (3, 4, 2) stands at local (3, 4, 10) and waits 2. Markers hang on the root, so
        // they do not travel with the moving part.
        SceneObject* marker = SceneObject::Create(map::FormatDecimal(points[i].z), &gameObject());
        marker->transform().SetLocalPosition({points[i].x, points[i].y, z});
        lis_TrackPoint.push_back({static_cast<int>(i), Ref<SceneObject>(marker), points[i].z});
    }
    // Index 0 exists because an empty track was refused above.
    part->transform().SetPosition(lis_TrackPoint[0].ObjTrack->transform().position());
    return true;
}

void ObjectMove::SuperOnStart() {
    SceneObject* part = ScenePrefab.get();
    if (!part || !LoadJson(Json_LineData)) return;
    if ((MoveType == 1 || MoveType == 2) && Speed <= 0)
        Log::Warning(Str("ObjectMove: movement type ", MoveType, " with speed ", Speed, "; it stands still"));
    part->transform().SetLocalScale(Vector3::zero());
    Ref<ObjectMove> self(this);
    Tween::Scale(part->transform(), 1.0f, kGrowTime).OnComplete([self] {
        ObjectMove* me = self.get();
        // The object may be gone when the tween ends, hence the Ref. Fewer than two points would
        // leave RandomPath no spoke to draw from.
        if (!me || me->Speed <= 0 || me->lis_TrackPoint.size() < 2) return;
        if (me->MoveType == 1) me->MovePath();
        else if (me->MoveType == 2) me->RandomPath();
    });
}

void ObjectMove::Leg(int to, const char* next) {
    SceneObject* part = ScenePrefab.get();
    if (!part) return;
    const TrackPoint& point = lis_TrackPoint[static_cast<size_t>(to)];
    // Read the start before pahtpoint is overwritten below. From then on pahtpoint names the point
    // being travelled to, not the one left.
    const Vector3 start = lis_TrackPoint[static_cast<size_t>(pahtpoint)].ObjTrack->transform().position();
    const Vector3 end = point.ObjTrack->transform().position();
    pahtpoint = to;
    const float stop = point.StopTime;
    Ref<ObjectMove> self(this);
    mLeg.Walk(*this, *part, start, end, Speed, [self, stop, next] {
        // next must be a name registered in SuperOnAwake, since the following leg is started
        // through Invoke.
        if (ObjectMove* me = self.get()) me->Invoke(next, me->mLeg.WaitAfter(stop));
    });
}

// The remainder closes the path: with three points the order is 0, 1, 2, 0.
void ObjectMove::MovePath() { Leg((pahtpoint + 1) % static_cast<int>(lis_TrackPoint.size()), "MovePath"); }

// From the hub, point 0, out to any other point; from there back to the hub.
void ObjectMove::RandomPath() {
    const int spokes = static_cast<int>(lis_TrackPoint.size()) - 1;
    // With four points spokes is 3, and a draw of 0 to 2 gives points 1 to 3, so the hub is never
    // its own target.
    Leg(pahtpoint == 0 ? 1 + ZebTools::RandomRange(0, spokes) : 0, "RandomPath");
}
