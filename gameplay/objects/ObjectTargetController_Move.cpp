// Tracks and movement of the level objects: reading the track from "vec", placing the model
// and its moving part, and the legs, turns and crossings of each movement type. Every leg and
// turn is a tween of the moving part with the part as its id, so a break stops it by that id;
// the legs keep to the game clock (TrackLeg), so a lap takes the sum of its legs and stops.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "framework/PoolManager.h"
#include "framework/ZebTools.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/objects/ObjectTargetController.h"

using namespace engine;
namespace map = MapConfigFile;

namespace {
constexpr float kGrowTime = 0.3f;
constexpr float kDecoyTween = 0.1f;
constexpr float kPuffLife = 2.0f;
constexpr int kDecoyLayer = 16;
constexpr int kMaxDecoys = 3;
const char* const kPuff = "Object/Substitute";
}  // namespace

int ObjectTargetController::EffectiveMoveType() {
    if (MoveType >= 0 && MoveType <= 7) return MoveType;
    Log::Warning(Str("Level object '", gameObject().name, "': unknown movement type ", MoveType, "; it stands still"));
    MoveType = 0;
    return 0;
}

bool ObjectTargetController::ReadTrack() {
    const std::string vec = map::MemberText(Json_LineData, map::Key::vec, "");
    std::vector<Vector3> points = map::ParseTrack(vec);
    // Groups of three: a part that does not convert, or a last group of two parts, spoils the track.
    const size_t parts = static_cast<size_t>(std::count(vec.begin(), vec.end(), '|')) + 1;
    if (points.empty() || points.size() != (parts + 1) / 3) {
        Log::Warning(Str("Level object '", gameObject().name, "': moving map line without a readable \"vec\" (\"", vec,
                         "\"); it stays hidden"));
        return false;
    }
    lis_TrackPoint.clear();
    for (const Vector3& p : points) {
        WarnOutOfReach("vec x", p.x);
        WarnOutOfReach("vec y", p.y);
        WarnOutOfReach("vec stop time", p.z);
    }
    for (size_t i = 0; i < points.size(); ++i) {
        SceneObject* marker = SceneObject::Create(std::to_string(i), &gameObject());
        marker->transform().SetLocalPosition({points[i].x, points[i].y, ObjZ});
        lis_TrackPoint.push_back({static_cast<int>(i), Ref<SceneObject>(marker), points[i].z});
    }
    return true;
}

// A decoy at every point: a copy of the model's look, the child named by the model name
// without its last letter, on the decoy layer so that a bullet only puffs it away.
bool ObjectTargetController::MakeSubstitutes() {
    const std::string lookName = ObjectName.empty() ? std::string() : ObjectName.substr(0, ObjectName.size() - 1);
    SceneObject* look = nullptr;
    if (SceneObject* model = LoadObject.get())
        for (int i = 0; i < model->transform().childCount() && !look; ++i)
            if (SceneObject* c = &model->transform().GetChild(i)->gameObject(); c->name == lookName) look = c;
    if (!look) {
        Log::Warning(Str("Level object '", gameObject().name, "': decoy track, but model \"", ObjectName,
                         "\" has no child \"", lookName, "\"; it stays hidden"));
        return false;
    }
    lis_Substitute.clear();
    for (const TrackPoint& point : lis_TrackPoint) {
        SceneObject* copy = look->Clone(point.ObjTrack.get());
        if (!copy) continue;
        copy->transform().SetLocalRotation(Quaternion::identity());
        copy->SetLayer(kDecoyLayer);
        // The look's own collider is off on the real model; the decoy is hit by it.
        for (Collider* c : copy->GetComponents<Collider>()) c->SetEnabled(true);
        lis_Substitute.emplace_back(copy);
    }
    return true;
}

bool ObjectTargetController::InitMove() {
    SceneObject* part = ScenePrefab.get();
    SceneObject* model = LoadObject.get();
    if (!part || !model) return false;
    const int type = EffectiveMoveType();
    if (type == 0) {
        part->transform().SetLocalPosition(LinePos);
    } else if (type != 7) {
        if (!ReadTrack()) return false;
        if (type == 3 && !MakeSubstitutes()) return false;
        part->transform().SetLocalPosition(lis_TrackPoint[0].ObjTrack->transform().localPosition());
    }
    if (type == 5 || type == 6) {
        // The model circles point 0 at its distance from "linepos".
        model->transform().SetLocalPosition(LinePos);
        model->transform().SetParent(&part->transform(), true);
    } else {
        model->transform().SetParent(&part->transform(), false);
        model->transform().SetLocalPosition(Vector3::zero());
    }
    if (type == 7) AcrossScreenMove();
    return true;
}

bool ObjectTargetController::CanMove() const {
    if (MoveType == 0) return false;
    if (Speed <= 0) return false;
    if (MoveType == 7) return ScreenCorners.has_value();
    if (MoveType == 5 || MoveType == 6) return !lis_TrackPoint.empty();
    // A path whose points all lie on one spot has no leg to walk.
    for (const TrackPoint& p : lis_TrackPoint)
        if (Vector3::Distance(p.ObjTrack->transform().localPosition(), lis_TrackPoint[0].ObjTrack->transform().localPosition()) > 1e-4f)
            return true;
    return false;
}

void ObjectTargetController::StartMove() {
    SceneObject* model = LoadObject.get();
    if (!model) return;
    // The timed calls a path makes at each stop (the next leg, and a decoy path's hiding), their
    // room made with the map rather than at the first stop.
    if (MoveType >= 1 && MoveType <= 4) KeepRoomForInvokes(2);
    if (MoveType != 0 && Speed <= 0)
        Log::Warning(Str("Level object '", gameObject().name, "': movement type ", MoveType, " with speed ", Speed,
                         "; it stands still"));
    Ref<ObjectTargetController> self(this);
    Tween::Scale(model->transform(), 1.0f, kGrowTime).OnComplete([self] {
        ObjectTargetController* me = self.get();
        if (!me || me->mStopped || !me->CanMove()) return;
        switch (me->MoveType) {
            case 1: me->MovePath(); break;
            case 2:
            case 3:
            case 4: me->RandomPath(); break;
            case 5: me->RotateMove(true); break;
            case 6: me->RotateMove(false); break;
            case 7: me->DoAcrossScreenMove(); break;
            default: break;
        }
    });
}

void ObjectTargetController::Puff(Vector3 at) const {
    static const std::string puff = kPuff;  // its pool's name, made once
    PoolManager::Instance()->PlayEffect(puff, at, kPuffLife);
}

void ObjectTargetController::PuffAtPart() const {
    if (SceneObject* part = ScenePrefab.get()) Puff(part->transform().position());
}

void ObjectTargetController::MoveLeg(int from, int to, const char* next) {
    SceneObject* part = ScenePrefab.get();
    const TrackPoint& point = lis_TrackPoint[static_cast<size_t>(to)];
    const Vector3 start = lis_TrackPoint[static_cast<size_t>(from)].ObjTrack->transform().position();
    const Vector3 end = point.ObjTrack->transform().position();
    const bool puffs = Speed >= kPuffSpeed;
    if (puffs) PuffAtPart();
    const float stop = point.StopTime;
    Ref<ObjectTargetController> self(this);
    mLeg.Walk(*this, *part, start, end, Speed, [self, stop, puffs, next] {
        ObjectTargetController* me = self.get();
        if (!me) return;
        if (puffs) me->PuffAtPart();
        me->Invoke(next, me->mLeg.WaitAfter(stop));
    });
}

void ObjectTargetController::MovePath() {
    if (!ScenePrefab || lis_TrackPoint.empty() || mStopped) return;
    const int from = pahtpoint % static_cast<int>(lis_TrackPoint.size());
    pahtpoint = (from + 1) % static_cast<int>(lis_TrackPoint.size());
    MoveLeg(from, pahtpoint, "MovePath");
}

int ObjectTargetController::DrawPoint(int except, const std::vector<int>& taken) {
    mDrawPool.clear();
    for (int i = 0; i < static_cast<int>(lis_TrackPoint.size()); ++i)
        if (i != except && std::find(taken.begin(), taken.end(), i) == taken.end()) mDrawPool.push_back(i);
    if (mDrawPool.empty()) return -1;
    return mDrawPool[static_cast<size_t>(ZebTools::RandomRange(0, static_cast<int>(mDrawPool.size())))];
}

void ObjectTargetController::RandomPath() {
    if (!ScenePrefab || lis_TrackPoint.empty() || mStopped) return;
    const int from = pahtpoint;
    const int next = DrawPoint(pahtpoint, {});
    if (next < 0) return;  // a single point: nowhere else to go
    pahtpoint = next;
    if (MoveType == 3) ShowSubstitute();
    MoveLeg(from, next, "RandomPath");
}

void ObjectTargetController::ShowSubstitute() {
    std::vector<int>& chosen = mChosen;
    chosen.clear();
    for (int k = 0; k < kMaxDecoys; ++k) {
        const int i = DrawPoint(pahtpoint, chosen);
        if (i < 0) break;
        chosen.push_back(i);
    }
    for (const Ref<SceneObject>& decoy : lis_Substitute)
        if (SceneObject* d = decoy.get()) d->SetActive(false);
    for (int i : chosen) {
        SceneObject* d = static_cast<size_t>(i) < lis_Substitute.size() ? lis_Substitute[static_cast<size_t>(i)].get() : nullptr;
        if (!d) continue;
        d->SetActive(true);
        d->transform().SetLocalScale(Vector3::zero());
        Tween::Scale(d->transform(), 1.0f, kDecoyTween).SetDelay(Delayed);
        Puff(d->transform().position());
    }
    Invoke("HideSubstitute", Delayed + Interval);
}

void ObjectTargetController::HideSubstitute() {
    for (const Ref<SceneObject>& decoy : lis_Substitute)
        if (SceneObject* d = decoy.get()) Tween::Scale(d->transform(), 0.0f, kDecoyTween);
}

void ObjectTargetController::RotateMove(bool direction) {
    SceneObject* part = ScenePrefab.get();
    if (!part || mStopped) return;
    const Vector3 start = part->transform().eulerAngles();
    Ref<ObjectTargetController> self(this);
    Tween::Value(start.z, start.z + (direction ? 360.0f : -360.0f), Speed, [self, start](float a) {
        ObjectTargetController* me = self.get();
        SceneObject* p = me ? me->ScenePrefab.get() : nullptr;
        if (!p) return;
        p->transform().SetEulerAngles({start.x, start.y, a});
        // The model keeps a zero roll: it stays upright while it circles.
        if (SceneObject* model = me->LoadObject.get()) {
            const Vector3 e = model->transform().eulerAngles();
            model->transform().SetEulerAngles({e.x, e.y, 0});
        }
    })
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart)
        .SetId(TweenKey(&part->transform()));
}

void ObjectTargetController::AcrossScreenMove() {
    SceneObject* part = ScenePrefab.get();
    if (!part) return;
    if (!ScreenCorners) {
        Log::Warning(Str("Level object '", gameObject().name, "': a crossing without screen corners; it stands still"));
        return;
    }
    const auto& c = *ScreenCorners;
    StartD = ZebTools::RandomRange(0, 100) > 50 ? 1 : 0;
    const size_t s = static_cast<size_t>(StartD);
    part->transform().SetPosition({c[s].x, ZebTools::RandomBetween(c[s].y, c[s + 2].y), c[s].z});
}

void ObjectTargetController::DoAcrossScreenMove() {
    SceneObject* part = ScenePrefab.get();
    if (!part || !ScreenCorners || mStopped) return;
    const auto& c = *ScreenCorners;
    const size_t s = static_cast<size_t>(1 - StartD);
    const Vector3 to{c[s].x, ZebTools::RandomBetween(c[s].y, c[s + 2].y), c[s].z};
    Ref<ObjectTargetController> self(this);
    Tween::Move(part->transform(), to, Speed)
        .SetEase(Ease::Linear)
        .SetId(TweenKey(&part->transform()))
        .OnComplete([self] {
            ObjectTargetController* me = self.get();
            if (!me) return;
            me->mCrossed = true;
            if (me->ED_OnDeModeBroken) me->ED_OnDeModeBroken(&me->gameObject());
        });
}
