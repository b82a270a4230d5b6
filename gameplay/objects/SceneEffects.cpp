/*
 * Three independent components that react to other objects: a camera and a particle pull that
 * follow a target, and a button that answers presses. The two followers do their work in
 * LateUpdate, so they see where the target stands after the frame's ordinary updates, and they do
 * nothing while the target is empty. The button works by events instead: Start hooks its handlers
 * to the relay on the same object, and no per-frame code runs.
 */
#include "gameplay/objects/SceneEffects.h"

#include <cmath>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/JsonFields.h"
#include "framework/SampleSound2D.h"
#include "framework/ui/UGUIEvent.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(CameraMove);
REGISTER_COMPONENT(ParticleSystemTarget);
REGISTER_COMPONENT(ButtonEffect);

namespace {
// The callback writes straight into the component's own field, so that component must still exist
// when the path resolves. Without a "Target" field the reference stays as it was.
void ReadTarget(const nlohmann::json& fields, TemplateContext& ctx, Ref<SceneObject>& target) {
    if (auto* path = json_fields::Find(fields, "Target")) ctx.Resolve(*path, [&target](SceneObject* go) { target = go; });
}

void HeavyVibration() {
    if (GameApplication* app = GameApplication::Instance()) app->TapticImpact(QelApplication::TapticImpactType::Heavy);
}
}  // namespace

void CameraMove::Deserialize(const nlohmann::json& fields, TemplateContext& ctx) {
    ReadTarget(fields, ctx, Target);
    json_fields::Read(fields, "TargetOffset", TargetOffset);
    json_fields::Read(fields, "Height", Height);
    json_fields::Read(fields, "MinHeight", MinHeight);
    json_fields::Read(fields, "MaxHeight", MaxHeight);
    json_fields::Read(fields, "Distance", Distance);
    json_fields::Read(fields, "MinDistance", MinDistance);
    json_fields::Read(fields, "MaxDistance", MaxDistance);
    json_fields::Read(fields, "Angle", Angle);
    json_fields::Read(fields, "BoundaryLayer", BoundaryLayer);
    json_fields::Read(fields, "OpenSmooth", OpenSmooth);
    json_fields::Read(fields, "SmoothFactor", SmoothFactor);
}

// TargetOffset is in the target's local space, so it turns and scales with the target. Callers
// check Target first, as it is dereferenced here untested.
Vector3 CameraMove::FollowedPoint() const { return Target->transform().TransformPoint(TargetOffset); }

// The first placement stands on the turned x axis and the following on the turned z axis, so
// a smoothed camera swings over to its following place during the first frames.
void CameraMove::Start() {
    if (!Target) return;
    const Vector3 p = FollowedPoint();
    transform().SetPosition(p + Vector3(0, Height, 0) + Quaternion::AngleAxis(Angle, Vector3::up()) * Vector3(Distance, 0, 0));
    transform().LookAt(p, Vector3::up());
    // Gives the smoothing in LateUpdate a starting point; otherwise the view would sweep in from
    // the vector's initial value.
    mLastTargetPos = p;
}

void CameraMove::LateUpdate() {
    if (!Target) return;
    const Vector3 p = FollowedPoint();
    const float height = Mathf::Clamp(Height, MinHeight, MaxHeight);
    // The clamped distance is written back, so a Distance of 15 with a maximum of 12 stays 12 even
    // if the maximum is raised later. Height is clamped into a local and keeps its set value.
    Distance = Mathf::Clamp(Distance, MinDistance, MaxDistance);
    // With height 8 and distance 12, angle 0 puts the camera at (0, 8, 12) from the point and
    // angle 90 at (12, 8, 0).
    const Vector3 wanted = p + Vector3(0, height, 0) + Quaternion::AngleAxis(Angle, Vector3::up()) * Vector3(0, 0, Distance);
    if (OpenSmooth) {
        // The share of the remaining way covered this frame: 0.02 s at factor 1 closes 2 percent.
        // Position and looked-at point use the same share, so the view turns as gently as the
        // camera moves.
        const float t = Time::deltaTime() * SmoothFactor;
        transform().SetPosition(Vector3::Lerp(transform().position(), wanted, t));
        mLastTargetPos = Vector3::Lerp(mLastTargetPos, p, t);
    } else {
        transform().SetPosition(wanted);
        mLastTargetPos = p;
    }
    // Done after the move, since the rotation depends on where the camera now stands.
    transform().LookAt(mLastTargetPos, Vector3::up());
}

void ParticleSystemTarget::Deserialize(const nlohmann::json& fields, TemplateContext& ctx) {
    ReadTarget(fields, ctx, Target);
    json_fields::Read(fields, "Speed", Speed);
    json_fields::Read(fields, "SpeedSmoothness", SpeedSmoothness);
}

void ParticleSystemTarget::Awake() { mParticleSystem = GetComponent<ParticleSystem>(); }

// After the system moved its particles this frame. The target is taken in the space the
// particles live in, as it stands: the system draws local particles through its own
// transform, scale included, so no further scaling lands them on the target.
void ParticleSystemTarget::LateUpdate() {
    ParticleSystem* system = mParticleSystem.get();
    SceneObject* target = Target.get();
    if (!system || !target || !system->isPlaying()) return;
    const Vector3 world = target->transform().position();
    const Vector3 point = system->simulationSpace == SimulationSpace::Local ? transform().InverseTransformPoint(world) : world;
    // The blend grows with age: at age 0.5, smoothness 2 and speed 1 a particle goes 0.25 of the
    // way to the target in this call. With a positive smoothness, a particle of age 0 stays put.
    system->MoveParticles([&](Vector3 at, float age) { return Vector3::Lerp(at, point, std::pow(age, SpeedSmoothness) * Speed); });
}

void ButtonEffect::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "NeedSoundEffect", NeedSoundEffect);
    json_fields::Read(fields, "NeedVibrateEffect", NeedVibrateEffect);
    json_fields::Read(fields, "SoundName", SoundName);
}

void ButtonEffect::Start() {
    auto* relay = GetComponent<UGUIEvent>();
    if (!relay) {
        if (NeedSoundEffect || NeedVibrateEffect) Log::Warning(Str("ButtonEffect on '", gameObject().name, "': no UGUIEvent"));
        return;
    }
    // The two flags are read once, here, so changing them after Start has no effect. This handler
    // uses nothing of the component and needs no reference to it.
    if (NeedVibrateEffect) relay->onPointerDown += [](PointerEventData&) { HeavyVibration(); };
    if (NeedSoundEffect) {
        Ref<ButtonEffect> self(this);
        relay->onPointerDown += [self](PointerEventData&) {
            // SoundName is read at the press, so a later change is heard; the reference covers a
            // component that is gone by then.
            if (ButtonEffect* me = self.get()) SampleSound2D::PlayEffect(me->SoundName);
        };
    }
}

void ButtonEffect::OnExitVibrateEffect() { HeavyVibration(); }
