// Level objects: one component per kind of map line, on a pooled template whose root has a
// child "Object" (the moving part). The creator hands the object its map line and hooks its
// events in the same frame; on Start the object reads the line, loads its model from the
// pool, reports the model's breakable part, adds a shield model, places itself and moves.
//   auto* target = go->GetComponent<ObjectTarget>();
//   target->Json_LineData = line;
//   target->ED_OnIsTarget += [](BrokenControl* b) { ... };
// A line without a readable "linepos", or a moving one without a readable "vec", is skipped
// with a log line; model names from a line are used as resource paths only when plain.
// Movement (ObjectTargetController_Move.cpp), by "movetype": 0 stands at "linepos"; 1 follows
// its track as a closed path; 2 and 4 go between random points, 3 too with decoys popping up
// at other points; 5 and 6 circle point 0 (angle rising, falling); 7 crosses the screen once
// (Bounty mode). A speed of 0 or less stands still, and an unknown type acts as type 0.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "framework/EventDelegates.h"
#include "gameplay/MapNode.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Obstacle.h"
#include "gameplay/objects/TrackLeg.h"

class ObjectTargetController : public engine::Component {
    COMPONENT(ObjectTargetController)
public:
    struct TrackPoint {
        int Index = 0;
        engine::Ref<engine::SceneObject> ObjTrack;
        float StopTime = 0;
    };

    std::string ObjectName;
    ED_Void ED_OnHitSomething;
    ED_Void_Go ED_OnBountyModeBroken;
    ED_Void_Go ED_OnDeModeBroken;
    MapConfigFile::MapNode Json_LineData;  // Kind::Null: no line (Bounty mode)
    engine::Ref<engine::SceneObject> ScenePrefab;
    engine::Ref<engine::SceneObject> LoadObject;
    std::vector<TrackPoint> lis_TrackPoint;
    std::vector<engine::Ref<engine::SceneObject>> lis_Substitute;
    float ObjZ = 10;
    int MoveType = 0;
    float Interval = -1;
    float Delayed = -1;
    int IsTarget = -1;
    int ShieldLevel = 0;
    float Speed = 0;
    engine::Vector3 LinePos;
    std::optional<std::array<engine::Vector3, 4>> ScreenCorners;

    void Awake() override;
    void Start() override;
    // Fields: ObjectName.
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

    virtual bool InitObject() { return true; }
    // Adds the boss shield with its unlock pieces (see ObjectShield.h).
    virtual void InitShield();
    virtual bool InitMove();
    virtual void UpdateNewTarget(FracturedObject* p1, BrokenControl* broken);

    // Reads the line's members; false (logged) when "linepos" is missing or unreadable.
    bool LoadJson(const MapConfigFile::MapNode& line);
    void UpdateNew();
    // For a pool to hand the object out again (call it once the object is inactive): its model
    // whole, shrunk and hidden until the next Start, its moves, timed calls and creator's
    // listeners gone. Its creator sets its fields and listeners again, and Start runs anew.
    void ReadyForReuse();
    // For a map's builder: the object and its model rest in the pool as new ones, to be taken
    // again with PoolManager::TakeAsNew. The object has every field as its template made it, its
    // track points, decoys and shield models gone, no listener, nothing moving or timed, its
    // moving part where the template put it; its next creator sets it up and Start runs anew.
    // A model that cannot be made as built (none of the level models' breakables) goes.
    void RestAsNew();
    // Broken, or across the screen: nothing more can happen to it.
    bool IsSpent() const;
    // How many times it was readied for reuse: a call meant for one of its lives can tell.
    int Life() const { return mLife; }
    void StartMove();
    // The movement steps; MovePath, RandomPath and HideSubstitute also run as delayed calls
    // by those names, which a break cancels.
    void MovePath();
    void RandomPath();
    void RotateMove(bool direction);
    void AcrossScreenMove();
    void DoAcrossScreenMove();
    void ShowSubstitute();
    void HideSubstitute();
    // The point last reached (or left for, on a random track).
    int CurrentPoint() const { return pahtpoint; }

    // A leg at or above this speed vanishes and reappears in a puff of smoke at its ends.
    static constexpr float kPuffSpeed = 100.0f;

protected:
    // Takes `modelName` from the object pool under the object's root, at scale 0;
    // `namedByLine`: the name holds the line's "objname", which must be a plain name.
    engine::SceneObject* LoadModel(const std::string& modelName, bool namedByLine = true);
    // Target and pitfall: the plain shield model in front of the model.
    void AddShieldModel();
    // Kills the moving part's tweens and pending moves.
    void StopMoving();
    void PlayBreakSound(const std::string& key);
    // The gun key the target models are named by.
    static std::string GunKey();
    static std::string GunTargetSound();
    // The kind's own event, cleared when the object rests as new.
    virtual void ClearKindEvent() {}

private:
    // RestAsNew's steps: the model made as built and no longer held (null when it cannot be),
    // then the object's own fields and children.
    engine::SceneObject* ReleaseModel();
    void ReadyAsNew();
    bool ReadTrack();
    bool MakeSubstitutes();
    // The movement type that runs: an unknown one acts as type 0 (logged).
    int EffectiveMoveType();
    // Positions, speeds and times past this (a map's own values stay well inside) are logged.
    static constexpr float kPlayableReach = 10000.0f;
    void WarnOutOfReach(const char* key, float value) const;
    // Whether the type's movement can run: a track with length and a positive speed.
    bool CanMove() const;
    void Puff(engine::Vector3 at) const;
    void PuffAtPart() const;
    // A leg of the moving part from point `from` to point `to`; `next` runs after the stop there.
    void MoveLeg(int from, int to, const char* next);
    // A random index other than `except`, and not in `taken`; -1 when none is left.
    int DrawPoint(int except, const std::vector<int>& taken);
    int pahtpoint = 0;
    int StartD = 0;
    std::vector<int> mDrawPool;  // reused by DrawPoint
    std::vector<int> mChosen;    // reused by ShowSubstitute
    bool mStopped = false;       // broken: no further leg starts
    bool mCrossed = false;       // a crossing's end reached
    int mLife = 0;
    TrackLeg mLeg;
    // As the template made them: the model name and the moving part's pose.
    std::string mTemplateName;
    engine::Vector3 mPartPosition, mPartScale{1, 1, 1};
    engine::Quaternion mPartRotation;
};

// Plain, boss and gold targets share everything but their model folder and break sound.
class ObjectTarget : public ObjectTargetController {
    COMPONENT(ObjectTarget)
public:
    ED_1Param<BrokenControl*> ED_OnIsTarget;
    bool InitObject() override;
    void OnBreakToPieces(FracturedObject* p1, BrokenControl* broken);

protected:
    void ClearKindEvent() override { ED_OnIsTarget.Clear(); }
    virtual std::string ModelName() const { return "target/" + ObjectName + "_" + GunKey(); }
    virtual std::string MissingLog() const { return "没有这" + ModelName() + "个物体"; }
    virtual std::string BreakSound() const { return GunTargetSound(); }
    virtual bool HasShieldModel() const { return true; }
    virtual bool NamedByGun() const { return true; }
    // The boss tells Bounty mode before its other listeners.
    virtual bool BountyFirst() const { return false; }
};

class ObjectBoss : public ObjectTarget {
    COMPONENT(ObjectBoss)
protected:
    std::string ModelName() const override { return "boss/" + ObjectName; }
    std::string MissingLog() const override { return "没有这个物体"; }
    std::string BreakSound() const override { return ObjectName; }
    bool HasShieldModel() const override { return false; }
    bool NamedByGun() const override { return false; }
    bool BountyFirst() const override { return true; }
};

class ObjectGoldTarget : public ObjectTarget {
    COMPONENT(ObjectGoldTarget)
protected:
    std::string ModelName() const override { return "gold/" + ObjectName; }
    std::string MissingLog() const override { return "没有这个物体"; }
    std::string BreakSound() const override { return "goldS"; }
    bool HasShieldModel() const override { return false; }
    bool NamedByGun() const override { return false; }
};

class ObjectObstacle : public ObjectTargetController {
    COMPONENT(ObjectObstacle)
public:
    ED_1Param<Obstacle*> ED_OnIsTarget;
    bool InitObject() override;
    void OnBreakToPieces();

protected:
    void ClearKindEvent() override { ED_OnIsTarget.Clear(); }
};

class ObjectPitfall : public ObjectTargetController {
    COMPONENT(ObjectPitfall)
public:
    ED_1Param<BrokenControl*> ED_OnBroken;
    bool InitObject() override;
    void OnBreakToPieces(FracturedObject* p1, BrokenControl* broken);

protected:
    void ClearKindEvent() override { ED_OnBroken.Clear(); }
};
