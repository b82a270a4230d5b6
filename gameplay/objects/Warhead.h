// Warhead: the bullet. At launch it casts one ray along its whole flight line, sorts the hits
// by distance and schedules each at its flight time on the timer service; ring and wall hits
// are confirmed then by a second ray, so a target that moved away is missed.
//   bullet->SkinTemp = gun; bullet->ED_OnBasicModeCreateGold += ...;
//   bullet->ResetFier(grade, direction * gun->BulletSpeed);   // grade -1: god mode
// Every scheduled handler carries its launch's generation: a pooled bullet fired again never
// acts on the old shot's hits.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/EventDelegates.h"
#include "gameplay/GameSetting.h"

class BrokenControl;
class SkinTemplate;

class Warhead : public engine::Component {
    COMPONENT(Warhead)
public:
    static constexpr int kLaunchMask = 0x3FF900;   // layers 8, 11-21
    static constexpr int kConfirmMask = 0x6F900;   // layers 8, 11-15, 17, 18
    static constexpr float kRayLengthFactor = 200; // ray length per unit of speed

    const SkinTemplate* SkinTemp = nullptr;
    GameSetting::FocoEnergiaInfo sFocoEnergiaInfo;
    engine::Ref<engine::Rigidbody> sRigidbody;
    engine::Ref<engine::SceneObject> Obj_Model;
    engine::Ref<engine::SceneObject> Obj_Trails[GameSetting::kGrades];  // "trajectory_<grade>", found once
    engine::Vector3 StopVelocity;
    engine::Vector3 StartPos;
    ED_Void ED_OnNoAmmo;
    ED_Void ED_OnMissTagert;
    ED_Void_V3_I_B ED_OnBasicModeCreateGold;
    ED_Void_V3_I_I_B ED_OnBountyModeCreateScore;
    ED_Void_V3_I_B ED_OnHellModeCreateGold;
    ED_Void_I ED_OnAddGodScore;
    int SpeedGrade = 0;
    int HitBoss = 0;
    int HitObstacle = 0;
    int OldComboCount = 0;
    bool IsLoseEfficacy = false;
    bool IsHit = false;
    bool IsGad = false;
    engine::Ray ray;
    size_t ListSlot = SIZE_MAX;  // its place in the scene's list of bullets

    void Awake() override;
    void ResetFier(int speedGrade, engine::Vector3 vector);
    void LoseEfficacy();
    // Ring 1-4 of a hit on a breakable centred at `centre` (god-mode shots always ring 1).
    int Ring(engine::Vector3 point, engine::Vector3 centre) const;
    int generation() const { return mGeneration; }
    // The pool name of a hit's effect, "hit/hit_<model>_<grade>", made once per gun model and grade.
    static const std::string& HitEffect(const std::string& model, int grade);

private:
    // What the hits of the current launch share.
    struct Shot {
        int addTime = 0;
    };
    Shot mShot;
    // A hit's call, waiting in the bullet for its moment; the timer that runs it holds only the
    // bullet, the launch and the place, so scheduling one allocates nothing.
    using HitCall = engine::InplaceFunction<void(Warhead&), 160>;
    struct Pending {
        HitCall call;
        int generation = 0;
        bool waiting = false;
    };
    // Runs fn after ms of game time, only while this launch is the bullet's current one.
    void At(int ms, HitCall fn);
    void PhysicsRaycast();
    // `effect`: a pooled effect's name played at the hit, or "" for none.
    bool TwicePhysicsRaycast(engine::Collider* collider, BrokenControl* broken, int delay, int layer, bool isRing,
                             const char* effect);
    int GetRing(engine::Vector3 point, BrokenControl* broken, int layer, int& gold, int& score);
    // The "tips/" effect of the ring's text at the target's centre.
    void PlayRingEffect(int ring, engine::Vector3 centre);
    void PlayEffect(engine::Vector3 pos);
    void PooledEffect(const std::string& name, engine::Vector3 pos);
    void PopupGold(engine::Vector3 pos, int count, int score, bool isBoss);
    void ShowTrail(int grade);
    // Stops without a miss and goes back to the pool at once.
    void Retire();
    void StopBody();
    void Recycle();
    int mGeneration = 0;
    std::vector<Pending> mPending;
};
