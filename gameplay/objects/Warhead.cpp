/*
 * Works out at launch what a bullet may meet, then plays it out through timed calls. ResetFier
 * clears the last shot and has PhysicsRaycast turn the ray's hits into calls queued by At. When
 * its time comes, a call either stops the bullet through LoseEfficacy or asks TwicePhysicsRaycast
 * to confirm the target, which leads on to scoring and breaking. LoseEfficacy and Retire both end
 * in Recycle, which hands the object back to the pool. The bullet must stand at the muzzle before
 * ResetFier, since the ray starts from its position.
 */
#include "gameplay/objects/Warhead.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "archive/GameArchives.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/ObjectGoldenPig.h"
#include "gameplay/objects/Obstacle.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(Warhead);

namespace {

// In milliseconds; the pool calls take seconds, so it is divided by 1000 there and gives 2 s.
constexpr int kEffectLife = 2000;
constexpr size_t kPendingRoom = 8;  // a shot's hits and the calls after its stop

// What a launch's ray and a hit's second ray find, each kept for its room (made with the first
// bullet).
std::vector<RaycastHit>& LaunchHits() {
    // One buffer serves every bullet and keeps its capacity between shots, so its contents hold
    // only until the next launch casts its ray.
    static std::vector<RaycastHit> hits;
    return hits;
}
std::vector<RaycastHit>& ConfirmHits() {
    static std::vector<RaycastHit> hits;
    return hits;
}
// Starting capacity, not a limit: a ray with more hits makes the vector grow.
constexpr size_t kHitRoom = 16;

// The component on `go` or on one of its first `levels` ancestors.
template <typename T>
T* FindUp(SceneObject* go, int levels) {
    // Level 0 is the object itself, so levels = 1 looks at it and its parent, and levels = 2 adds
    // the grandparent.
    for (int i = 0; go && i <= levels; ++i) {
        if (auto* c = go->GetComponent<T>()) return c;
        Transform* parent = go->transform().parent();
        go = parent ? &parent->gameObject() : nullptr;
    }
    return nullptr;
}

void Vibrate(QelApplication::TapticImpactType type) {
    GameApplication::Instance()->TapticImpact(type);
}

}  // namespace

// Names are built on first request: asking for grade 2 of a new model makes three slots and fills
// only the last. The returned reference lasts until a higher grade of the same model is requested,
// because the resize may move the strings.
const std::string& Warhead::HitEffect(const std::string& model, int grade) {
    static std::map<std::string, std::vector<std::string>, std::less<>> names;
    auto it = names.find(model);
    if (it == names.end()) it = names.emplace(model, std::vector<std::string>{}).first;
    std::vector<std::string>& byGrade = it->second;
    const size_t g = static_cast<size_t>(std::max(grade, 0));
    if (byGrade.size() <= g) byGrade.resize(g + 1);
    if (byGrade[g].empty()) byGrade[g] = "hit/hit_" + model + "_" + std::to_string(grade);
    return byGrade[g];
}

// The lookups are kept across launches. A missing body, model or trail stays null, and the code
// that uses it tests for that.
void Warhead::Awake() {
    sRigidbody = GetComponent<Rigidbody>();
    Obj_Model = QelUtils::FindGameObjectByNameInAllChildren(&gameObject(), "model");
    // Room for what a shot hooks and schedules, so a bullet's first shot allocates nothing.
    mPending.reserve(kPendingRoom);
    LaunchHits().reserve(kHitRoom);
    ConfirmHits().reserve(kHitRoom);
    ED_OnNoAmmo.Reserve(1);
    ED_OnMissTagert.Reserve(1);
    ED_OnBasicModeCreateGold.Reserve(1);
    ED_OnBountyModeCreateScore.Reserve(1);
    ED_OnHellModeCreateGold.Reserve(1);
    ED_OnAddGodScore.Reserve(1);
    for (int i = 0; i < GameSetting::kGrades; ++i)
        Obj_Trails[i] = QelUtils::FindGameObjectByName(&gameObject(), "trajectory_" + std::to_string(i));
}

// Stores fn in the first free place of mPending, or in a new one, and gives the timer only the
// place and the launch number. Places freed by calls that have run are reused, so the list grows
// only when more calls wait at once than before.
void Warhead::At(int ms, HitCall fn) {
    size_t place = 0;
    while (place < mPending.size() && mPending[place].waiting) ++place;
    if (place == mPending.size()) mPending.emplace_back();
    mPending[place] = {std::move(fn), mGeneration, true};
    Ref<Warhead> self(this);
    const int gen = mGeneration;
    Singleton<TimerManager>::Instance()->DoOnce(ms, Handler<>([self, gen, place] {
        Warhead* me = self.get();
        if (!me || place >= me->mPending.size()) return;
        Pending& p = me->mPending[place];
        // Timers are not cancelled, so an old one can fire after a relaunch. If launch 3 queued
        // place 0 and launch 4 has since refilled it, the numbers differ and the old timer leaves
        // the new call alone.
        if (!p.waiting || p.generation != gen || me->mGeneration != gen) return;
        HitCall call = std::move(p.call);  // the call may schedule more, which may move the list
        p.call = nullptr;
        // The place is freed before the call runs, so anything the call schedules can take it.
        p.waiting = false;
        call(*me);
    }));
}

// Turns on the trail of this grade and turns the others off; -1 matches no grade and so hides them
// all.
void Warhead::ShowTrail(int grade) {
    for (int i = 0; i < GameSetting::kGrades; ++i) {
        SceneObject* trail = Obj_Trails[i].get();
        if (!trail) continue;
        if (i == grade)
            if (auto* line = trail->GetComponent<TrailRenderer>()) {
                // Drops the points left from the last flight before the trail emits again.
                // Emission has to be switched back on here because StopBody turns it off.
                line->Clear();
                line->SetEmitting(true);
            }
        trail->SetActive(i == grade);
    }
}

// Starts a new shot on a bullet that may have been fired before. The order matters: the generation
// rises before anything is scheduled, and StartPos, SpeedGrade and StopVelocity are set before
// PhysicsRaycast reads them.
void Warhead::ResetFier(int speedGrade, Vector3 vector) {
    ++mGeneration;
    for (Pending& p : mPending) p = Pending{};  // the last launch's calls never run
    StartPos = transform().position();
    HitBoss = HitObstacle = 0;
    OldComboCount = GameArchives::ComboCount;
    IsHit = false;
    IsGad = speedGrade == -1;
    // God mode (-1) flies as grade 0, and grades past the end use the last one, so the value is a
    // valid index into Obj_Trails.
    int grade = std::clamp(IsGad ? 0 : speedGrade, 0, GameSetting::kGrades - 1);
    ShowTrail(grade);
    IsLoseEfficacy = false;
    if (SceneObject* model = Obj_Model.get()) model->SetActive(true);
    SpeedGrade = grade;
    const auto& infos = GameSetting::Instance()->FocoEnergiaInfos;
    sFocoEnergiaInfo = static_cast<size_t>(grade) < infos.size() ? infos[static_cast<size_t>(grade)] : GameSetting::FocoEnergiaInfo{};
    StopVelocity = vector;
    PhysicsRaycast();
    if (Rigidbody* body = sRigidbody.get()) {
        // StopBody disabled the body at the end of the last flight, so it is enabled again before
        // it gets its velocity.
        body->SetEnabled(true);
        body->SetUseGravity(false);
        body->SetVelocity(vector);
    }
}

void Warhead::PhysicsRaycast() {
    // What the hits of this shot share; the calls of an older launch never run.
    mShot = {};
    float speed = StopVelocity.magnitude();
    ray = Ray(StartPos, StopVelocity.normalized());
    // Leaves before the flight time below would be divided by a zero speed.
    if (speed <= 0) return;
    float length = speed * kRayLengthFactor;
    std::vector<RaycastHit>& hits = LaunchHits();
    Physics::RaycastAll(ray, hits, length, kLaunchMask);
    Vector3 from = transform().position();
    // Nearest to the muzzle first, equals in the order found.
    for (size_t i = 1; i < hits.size(); ++i)
        for (size_t j = i; j > 0 && Vector3::Distance(from, hits[j].point) < Vector3::Distance(from, hits[j - 1].point); --j)
            std::swap(hits[j], hits[j - 1]);
    // Tells whether a stopping hit was scheduled, in which case no Retire is queued. A bullet that
    // only meets passable targets may still stop early by reaching a hit limit; its later Retire
    // then finds IsLoseEfficacy set, or a newer launch, and does nothing.
    bool stops = false;
    for (const RaycastHit& hit : hits) {
        Collider* collider = hit.collider.get();
        if (!collider) continue;
        // Milliseconds from launch to impact: 10 units at speed 50 give 200.
        int t = static_cast<int>(Vector3::Distance(from, hit.point) / speed * 1000.0f);
        Vector3 point = hit.point;
        Ref<Collider> col(collider);
        int layer = collider->gameObject().layer();
        // A stopping hit clears this and ends the loop, so whatever lies behind it is never
        // scheduled. That works only because the hits are sorted by distance.
        bool goOn = true;
        switch (layer) {
            case 8:
                At(t, [point](Warhead& w) { w.PlayEffect(point); w.LoseEfficacy(); });
                stops = true;
                goOn = false;
                break;
            case 11:
            case 19:
                Vibrate(QelApplication::TapticImpactType::Medium);
                At(t, [point, layer](Warhead& w) {
                    if (layer == 19) SampleSound2D::PlayEffect("Metal");
                    w.PlayEffect(point);
                    w.LoseEfficacy();
                });
                stops = true;
                goOn = false;
                break;
            case 12: {
                Obstacle* wall = FindUp<Obstacle>(&collider->gameObject(), 2);
                if (!wall) break;
                Ref<Obstacle> wallRef(wall);
                // Whether the shot goes through is settled at launch from its grade. A wall that
                // gives way does not end the loop, so targets behind it are scheduled too.
                if (wall->WouldBreakThrough(SpeedGrade)) {
                    BrokenControl* broken = FindUp<BrokenControl>(&collider->gameObject(), 1);
                    if (broken && !broken->IsBroken && broken->CanBreakToPieces(hit)) {
                        Ref<BrokenControl> b(broken);
                        At(t, [col, b, wallRef](Warhead& w) {
                            // The limit is tested at impact, when the earlier hits have been
                            // counted. With a limit of 1, the first confirmed wall is passed and
                            // the second stops the bullet.
                            if (w.HitObstacle >= w.sFocoEnergiaInfo.HitObstacle) return w.LoseEfficacy();
                            w.TwicePhysicsRaycast(col.get(), b.get(), w.mShot.addTime, 12, false, "bick/bick");
                        });
                    }
                } else {
                    At(t, [point, wallRef](Warhead& w) {
                        if (w.HitObstacle < w.sFocoEnergiaInfo.HitObstacle) {
                            w.PlayEffect(point);
                            if (Obstacle* o = wallRef.get()) o->HitObstacle(point);
                        }
                        w.LoseEfficacy();
                    });
                    stops = true;
                    goOn = false;
                }
                break;
            }
            case 13:
            case 15:
            case 17: {
                BrokenControl* broken = FindUp<BrokenControl>(&collider->gameObject(), 1);
                if (broken && !broken->IsBroken && broken->CanBreakToPieces(hit)) {
                    Ref<BrokenControl> b(broken);
                    At(t, [col, b, layer](Warhead& w) {
                        if (w.HitBoss >= w.sFocoEnergiaInfo.HitBoss) return w.LoseEfficacy();
                        // addTime is read at impact rather than at launch, so it includes the hits
                        // confirmed before this one.
                        w.TwicePhysicsRaycast(col.get(), b.get(), w.mShot.addTime, layer, true, "");
                    });
                }
                break;
            }
            case 14:
            case 20: {
                BrokenControl* broken = FindUp<BrokenControl>(&collider->gameObject(), 1);
                if (!broken || broken->IsBroken) break;
                Ref<BrokenControl> b(broken);
                bool breaks = broken->CanBreakToPieces(hit);
                // On layer 20 a piece that would not break lets the bullet through, while on layer
                // 14 it still stops the bullet, only without breaking.
                if (!breaks && layer == 20) break;
                At(t, [point, b, breaks](Warhead& w) {
                    if (breaks)
                        if (BrokenControl* bc = b.get()) bc->DelayBroken(QelApplication::TapticImpactType::Heavy);
                    w.PlayEffect(point);
                    w.LoseEfficacy();
                });
                stops = true;
                goOn = false;
                break;
            }
            case 16:
                At(t, [point, col](Warhead& w) {
                    w.PooledEffect("Object/Substitute", point);
                    if (Collider* c = col.get()) c->gameObject().SetActive(false);
                });
                break;
            case 21: {
                ObjectGoldenPig* pig = FindUp<ObjectGoldenPig>(&collider->gameObject(), 2);
                if (!pig) break;
                At(t, [point, p = Ref<ObjectGoldenPig>(pig)](Warhead& w) {
                    ObjectGoldenPig* target = p.get();
                    int gold = 0;
                    // The pig decides at impact whether the hit counts and fills in the gold; a
                    // refused hit shows no effect and pays nothing.
                    if (!target || !target->Injured(point, gold)) return;
                    w.PooledEffect("pig/pig_gold", point);
                    w.PopupGold(point, gold, 0, true);
                });
                break;
            }
            default:
                break;  // passed through
        }
        if (!goOn) break;
    }
    // A bullet that meets nothing to stop it goes back to the pool after its ray's flight time,
    // quietly: it missed nothing that could have stopped it.
    if (!stops) At(static_cast<int>(kRayLengthFactor * 1000.0f), [](Warhead& w) { w.Retire(); });
}

// Casts the launch's ray again from the muzzle and accepts the hit only if the same collider still
// lies on it. If the target has moved off the line, nothing is counted and the bullet flies on.
// The counters change at once, while effects, score and breaking wait for delay.
bool Warhead::TwicePhysicsRaycast(Collider* collider, BrokenControl* broken, int delay, int layer, bool isRing,
                                  const char* effect) {
    if (!collider) return false;
    float length = StopVelocity.magnitude() * kRayLengthFactor;
    std::vector<RaycastHit>& hits = ConfirmHits();
    Physics::RaycastAll(ray, hits, length, kConfirmMask);
    for (const RaycastHit& hit : hits) {
        if (hit.collider.get() != collider) continue;
        // Counted now, so a stop due before the delayed effects never reports a miss.
        if (isRing) {
            IsHit = true;
            ++HitBoss;
        } else {
            ++HitObstacle;
        }
        // Spaces out the results of one shot: the first confirmed hit plays after 0 ms, the second
        // after 100, the third after 200.
        mShot.addTime += 100;
        Vector3 point = hit.point;
        Ref<BrokenControl> b(broken);
        Ref<Collider> col(collider);
        // effect is captured as a bare pointer, so it must outlive the delay; the callers pass
        // string literals.
        At(delay, [point, b, col, layer, isRing, effect](Warhead& w) {
            if (*effect) w.PooledEffect(effect, point);
            w.PlayEffect(point);
            BrokenControl* bc = b.get();
            if (isRing && bc) {
                int gold = 0, score = 0;
                int ring = w.GetRing(point, bc, layer, gold, score);
                w.PopupGold(point, gold, score, true);
                // The centre scores most: ring 1 gives 4 and ring 4 gives 1.
                if (w.ED_OnAddGodScore) w.ED_OnAddGodScore(5 - ring);
            }
            if (!isRing && col.get())
                if (Obstacle* wall = FindUp<Obstacle>(&col->gameObject(), 2)) wall->CanHitObstacle(w.SpeedGrade);
            if (bc) bc->DelayBroken(QelApplication::TapticImpactType::Heavy);
        });
        return true;
    }
    return false;
}

int Warhead::Ring(Vector3 point, Vector3 centre) const {
    return IsGad ? 1 : GameSetting::Instance()->Ring(Vector3::Distance(point, centre));
}

// Scores a confirmed ring hit and updates the combo shared by all bullets. Ring 1 extends the
// combo; any other ring submits the running count and then sets it to zero. The layer picks the
// reward table, and gold and score stay 0 for a layer without one.
int Warhead::GetRing(Vector3 point, BrokenControl* broken, int layer, int& gold, int& score) {
    Vector3 centre = broken->transform().position();
    int ring = Ring(point, centre);
    if (ring == 1) {
        ++GameArchives::ComboCount;
    } else if (GameArchives::ComboCount > 0) {
        GameArchives::SubmitTopScore("RanKing02", GameArchives::ComboCount);
        GameApplication::Instance()->EngineAnalyticsCustom("combo", "times", AnalyticsValue(GameArchives::ComboCount));
        GameArchives::ComboCount = 0;
    }
    gold = score = 0;
    PlayRingEffect(ring, centre);
    const GameSetting* setting = GameSetting::Instance();
    std::optional<GameSetting::TargetKind> kind;
    if (layer == 17) kind = GameSetting::TargetKind::Target;
    if (layer == 15) kind = GameSetting::TargetKind::GoldTarget;
    if (layer == 13) kind = GameSetting::TargetKind::Boss;
    if (kind) {
        gold = setting->GoldForRing(*kind, ring);
        score = setting->ScoreForRing(*kind, ring);
    }
    return ring;
}

void Warhead::PlayRingEffect(int ring, Vector3 centre) {
    // Rings 3 and 4 share the last key. The row's text becomes part of the effect's pool name, so
    // editing that text also changes which effect is looked up.
    const char* key = ring == 1 ? "@1018" : ring == 2 ? "@1017" : "@1016";
    const StringTemplate* row = StringTemplate::Tem(key);
    if (!row) {
        Log::Warning(Str("Warhead: no text ", key, " for the ring tip"));
        return;
    }
    auto* pool = PoolManager::Instance();
    if (SceneObject* fx = pool->CreatePool("tips/" + row->text, PoolType::Effect, nullptr)) {
        fx->transform().SetPosition(centre);
        if (auto* particles = fx->GetComponent<ParticleSystem>()) particles->Play(true);
        pool->RecyclePool(kEffectLife / 1000.0f, fx, false);
    }
}

void Warhead::PooledEffect(const std::string& name, Vector3 pos) {
    PoolManager::Instance()->PlayEffect(name, pos, kEffectLife / 1000.0f);
}

void Warhead::PlayEffect(Vector3 pos) {
    // Without a gun row there is no model name to build the effect's name from, so the hit shows
    // nothing.
    if (!SkinTemp) return;
    PooledEffect(HitEffect(SkinTemp->WeaponModel, SpeedGrade), pos);
}

// Raises each mode's event that has a listener; only the bounty one also receives the score.
void Warhead::PopupGold(Vector3 pos, int count, int score, bool isBoss) {
    if (ED_OnBasicModeCreateGold) ED_OnBasicModeCreateGold(pos, count, isBoss);
    if (ED_OnHellModeCreateGold) ED_OnHellModeCreateGold(pos, count, isBoss);
    if (ED_OnBountyModeCreateScore) ED_OnBountyModeCreateScore(pos, count, score, isBoss);
}

// Ends the flight once; later calls return at the guard, so several queued hits may all ask for
// it. Calls already waiting still run, because the launch number has not changed.
void Warhead::LoseEfficacy() {
    if (IsLoseEfficacy || !gameObject().IsAlive()) return;
    // Only a confirmed ring target sets IsHit, so a shot that broke nothing but walls still counts
    // as a miss. God mode never does.
    if (!IsHit && !IsGad) {
        if (GameArchives::ComboCount > 0)
            GameApplication::Instance()->EngineAnalyticsCustom("combo", "times", AnalyticsValue(GameArchives::ComboCount));
        GameArchives::ComboCount -= OldComboCount;
        if (ED_OnMissTagert) ED_OnMissTagert();
    }
    StopBody();
    if (SceneObject* model = Obj_Model.get()) model->SetActive(false);
    IsLoseEfficacy = true;
    At(1000, [](Warhead& w) {
        w.ShowTrail(-1);  // faded out long since: off until the next launch
        if (w.ED_OnNoAmmo) w.ED_OnNoAmmo();
        // Listeners are dropped after one call, so they must be hooked again for a later shot.
        w.ED_OnNoAmmo.Clear();
    });
    // Counted from the stop, so the bullet returns to the pool 2 s after the no-ammo event.
    At(3000, [](Warhead& w) { w.Recycle(); });
}

void Warhead::Retire() {
    if (IsLoseEfficacy || !gameObject().IsAlive()) return;
    StopBody();
    if (SceneObject* model = Obj_Model.get()) model->SetActive(false);
    // Set here as well, so a LoseEfficacy that comes later in the same launch does nothing.
    IsLoseEfficacy = true;
    Recycle();
}

// A spent bullet rests out of the physics world (its body parked, as built) until its next launch,
// and its trail fades out behind it adding no points: a bullet at rest adds none it could show.
void Warhead::StopBody() {
    if (Rigidbody* body = sRigidbody.get()) {
        body->SetVelocity(Vector3::zero());
        body->SetEnabled(false);
    }
    for (const auto& trail : Obj_Trails)
        if (SceneObject* t = trail.get(); t && t->activeSelf())
            if (auto* line = t->GetComponent<TrailRenderer>()) line->SetEmitting(false);
}

void Warhead::Recycle() {
    // Retire comes here without the one-second call that hides the trail, so it is hidden here
    // too.
    ShowTrail(-1);
    PoolManager::Instance()->RecycleObj(&gameObject());
}
