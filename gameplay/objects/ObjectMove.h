// ObjectMove: a simpler mover that an object template may carry; its creator hands it a map
// line before it starts. It loads the model the line names (a whole pool name under
// "Entities/Prefabs/") onto its moving part, the child "Object", and moves it: type 1 round its
// track as a closed path, type 2 from point 0 to a random other point and back (a hub with
// spokes), any other type not at all. Every key it reads is required: a line without one, or
// with one that does not convert, is logged and the object stays as it is.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"
#include "gameplay/MapNode.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/TrackLeg.h"

class ObjectMove : public EffectWidget {
    COMPONENT(ObjectMove)
public:
    struct TrackPoint {
        int Index = 0;
        engine::Ref<engine::SceneObject> ObjTrack;
        float StopTime = 0;
    };

    ED_1Param<BrokenControl*> ED_OnIsTarget;
    MapConfigFile::MapNode Json_LineData;

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void MovePath();
    void RandomPath();
    int CurrentPoint() const { return pahtpoint; }
    engine::SceneObject* movingPart() const { return ScenePrefab.get(); }

private:
    bool LoadJson(const MapConfigFile::MapNode& line);
    void Leg(int to, const char* next);

    engine::Ref<engine::SceneObject> ScenePrefab;
    std::vector<TrackPoint> lis_TrackPoint;
    int MoveType = 0;
    int IsTarget = 0;
    float Speed = 0;
    int pahtpoint = 0;
    TrackLeg mLeg;
};
