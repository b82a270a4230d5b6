// Components that a scene or an object template carries, set up by their data alone:
//   CameraMove            keeps its camera at a height, distance and angle from a target and
//                         looks at it, smoothed or not;
//   ParticleSystemTarget  pulls the live particles of its system toward a target, the older the
//                         faster;
//   ButtonEffect          a click sound and, optionally, a heavy vibration when its button is
//                         pressed (the object needs a UGUIEvent).
// Fields as in the templates: {"type": "CameraMove", "Target": "../Boss", "Height": 8, ...}.
#pragma once
#include <string>

#include "engine/Engine.h"
#include "engine/render/ParticleSystem.h"

class CameraMove : public engine::Component {
    COMPONENT(CameraMove)
public:
    engine::Ref<engine::Camera> GameCamera;  // carried, not read
    engine::Ref<engine::SceneObject> Target;
    engine::Vector3 TargetOffset;
    float Height = 8;
    float MinHeight = 0;
    float MaxHeight = 10;
    float Distance = 12;
    float MinDistance = 0;
    float MaxDistance = 12;
    float Angle = 0;
    int BoundaryLayer = 21;  // carried, not read
    bool OpenSmooth = true;
    float SmoothFactor = 1;

    void Start() override;
    void LateUpdate() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    engine::Vector3 LookedAt() const { return mLastTargetPos; }

private:
    engine::Vector3 FollowedPoint() const;
    engine::Vector3 mLastTargetPos;
};

class ParticleSystemTarget : public engine::Component {
    COMPONENT(ParticleSystemTarget)
public:
    float Speed = 1;
    float SpeedSmoothness = 1;
    engine::Ref<engine::SceneObject> Target;

    void Awake() override;
    void LateUpdate() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

private:
    engine::Ref<engine::ParticleSystem> mParticleSystem;
};

class ButtonEffect : public engine::Component {
    COMPONENT(ButtonEffect)
public:
    bool NeedSoundEffect = true;
    bool NeedVibrateEffect = false;
    std::string SoundName = "click";

    void Start() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    // A heavy vibration; nothing hooks it.
    void OnExitVibrateEffect();
};
