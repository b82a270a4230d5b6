/*
 * Flies a pig by setting its rigid body's velocity and correcting it on each physics step. Awake
 * finds the parts by name, and Start turns the world corners into the root's frame, places the
 * flying part and launches it through BounceMove. FixedUpdate then reflects the velocity at the
 * edges and turns the model toward it. Injured takes health, pays coins and slows the pig until
 * the delayed StartMove restores its speed. ScreenCorners must be set before Start runs.
 */
#include "gameplay/objects/ObjectGoldenPig.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/ZebTools.h"
#include "framework/tables/StringTemplate.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(ObjectGoldenPig);

namespace {
// A stun leaves one hundredth of the speed: 5 units a second becomes 0.05.
constexpr float kStunSpeed = 0.01f;
constexpr float kStunSeconds = 0.1f;
constexpr float kDeathEffectSeconds = 2.0f;

// A coin count between the two ends, cut toward zero.
int Coins(Vector2 range) { return static_cast<int>(ZebTools::RandomBetween(range.x, range.y)); }

// A draw of 50 still gives 1, and 51 gives -1.
int RandomSign() { return ZebTools::RandomRange(0, 100) <= 50 ? 1 : -1; }

void Vibrate(QelApplication::TapticImpactType type) {
    if (GameApplication* app = GameApplication::Instance()) app->TapticImpact(type);
}
}  // namespace

void ObjectGoldenPig::Awake() {
    An_PigModel = QelUtils::FindComponent<Animator>(&gameObject(), "pig");
    ScenePrefab = QelUtils::FindGameObjectByName(&gameObject(), "Object");
    if (Animator* anim = An_PigModel.get()) LoadObject = &anim->gameObject();
    if (SceneObject* part = ScenePrefab.get()) Ri_ScenePrefab = part->GetComponent<Rigidbody>();
    // Injured schedules StartMove by this name.
    RegisterMethod("StartMove", &ObjectGoldenPig::StartMove);
}

void ObjectGoldenPig::Start() {
    if (Animator* anim = An_PigModel.get()) LoadObject = &anim->gameObject();
    if (Health <= 0) {
        // A pig that no hit could kill would hold its level for ever.
        Log::Warning(Str("Golden pig '", gameObject().name, "': health ", Health, "; it takes one hit"));
        Health = 1;
    }
    SceneObject* part = ScenePrefab.get();
    // The owner has to supply the corners between creation and Start. On this path mHasCorners
    // stays false, so FixedUpdate never steers the pig.
    if (!ScreenCorners || !part || !Ri_ScenePrefab) {
        Log::Warning(Str("Golden pig '", gameObject().name, "': no flying part or screen corners; it stays where it is"));
        return;
    }
    const auto& c = *ScreenCorners;
    // FixedUpdate compares these with the part's localPosition, so the part must be a direct child
    // of this object for both to share a frame.
    for (size_t i = 0; i < c.size(); ++i) LocaScreenCorners[i] = transform().InverseTransformPoint(c[i]);
    mHasCorners = true;
    const float u = ZebTools::RandomBetween(0, 1), v = ZebTools::RandomBetween(0, 1);
    // Two opposite corners are enough to pick a random point. With left -4, right 4 and u 0.25, x
    // is -2.
    part->transform().SetPosition({Mathf::Lerp(c[0].x, c[3].x, u), Mathf::Lerp(c[0].y, c[3].y, v), c[0].z});
    BounceMove();
}

void ObjectGoldenPig::BounceMove() {
    Rigidbody* body = Ri_ScenePrefab.get();
    if (!body) return;
    // Each axis gets at least 3, so the pig never flies straight along an edge. Before the root's
    // scale, the total speed lies between about 4.2 and 8.5.
    const float mx = ZebTools::RandomBetween(3, 6);
    const int sx = RandomSign();
    const float my = ZebTools::RandomBetween(3, 6);
    const int sy = RandomSign();
    const Vector3 velocity = transform().TransformVector({sx * mx, sy * my, 0});
    body->SetVelocity(velocity);
    // A velocity of almost zero gives no direction to look along, so the model then keeps its
    // rotation.
    if (SceneObject* model = LoadObject.get(); model && velocity.sqrMagnitude() > 1e-8f)
        model->transform().SetRotation(Quaternion::LookRotation(velocity.normalized()));
}

void ObjectGoldenPig::FixedUpdate() {
    Rigidbody* body = Ri_ScenePrefab.get();
    SceneObject* part = ScenePrefab.get();
    if (!mHasCorners || !body || !part) return;
    _velocity = body->velocity();
    const Vector3 p = part->transform().localPosition();
    // Heading in the pig's own frame: a pig beyond an edge turns only while it still heads out,
    // so one that is on its way back in (after a stun, say) is not turned out again.
    const Vector3 heading = transform().InverseTransformDirection(_velocity);
    const Vector3& topLeft = LocaScreenCorners[0];
    const Vector3& bottomRight = LocaScreenCorners[3];
    bool bounced = false;
    // With the left edge at -4, a pig at -4.1 heading -5 is turned, while one heading +5 is left
    // alone.
    if ((p.x < topLeft.x && heading.x < 0) || (p.x > bottomRight.x && heading.x > 0)) {
        // Half a turn about the up axis flips x and keeps y: a heading of (-5, 2, 0) becomes (5,
        // 2, 0).
        _velocity = Quaternion::AngleAxis(180.0f, transform().up()) * _velocity;
        bounced = true;
    }
    // The turn above leaves the y heading unchanged, so this test still holds. In a corner both
    // turns apply and the pig goes back the way it came.
    if ((p.y > topLeft.y && heading.y > 0) || (p.y < bottomRight.y && heading.y < 0)) {
        _velocity = Quaternion::AngleAxis(180.0f, transform().right()) * _velocity;
        bounced = true;
    }
    if (bounced) {
        // Written only after a bounce; otherwise physics keeps the body's own velocity.
        body->SetVelocity(_velocity);
        if (Animator* anim = An_PigModel.get()) anim->Play("collision");
    }
    if (SceneObject* model = LoadObject.get(); model && _velocity.sqrMagnitude() > 1e-8f) {
        _quaternion = Quaternion::LookRotation(_velocity.normalized());
        // Eases toward the heading by a share of the remaining turn each step: with a 0.02 s step
        // and RotSpeed 3, that is 6 percent.
        model->transform().SetRotation(
            Quaternion::Slerp(model->transform().rotation(), _quaternion, Time::fixedDeltaTime() * RotSpeed));
    }
}

bool ObjectGoldenPig::Injured(const RaycastHit& raycastHit, int& goldcount) { return Injured(raycastHit.point, goldcount); }

bool ObjectGoldenPig::Injured(Vector3 hitPoint, int& goldcount) {
    // Cleared first, so a hit that does not count reports no coins.
    goldcount = 0;
    if (Health <= 0) return false;
    Health -= 1;
    if (Health == 0) {
        SampleSound2D::PlayEffect("pigS");
        PoolManager::Instance()->PlayEffect("pig/pig_goldDD", hitPoint, kDeathEffectSeconds);
        Vibrate(QelApplication::TapticImpactType::Heavy);
        goldcount = Coins(DieGold);
        // Raised while the pig is still active; it is switched off only after the listeners
        // return.
        if (ED_OnPigDie) ED_OnPigDie();
        gameObject().SetActive(false);
        return true;
    }
    if (const StringTemplate* sounds = StringTemplate::Tem(std::string("@1036")))
        SampleSound2D::PlayEffect(ZebTools::GetRandomString(sounds->text));
    Vibrate(QelApplication::TapticImpactType::Medium);
    if (Rigidbody* body = Ri_ScenePrefab.get()) {
        // A hit during a stun starts the stun again and keeps the speed from before the first.
        if (IsInvoking("StartMove")) {
            CancelInvoke("StartMove");
        } else {
            // A velocity of (4, 3, 0) is stored here, and the body crawls on at (0.04, 0.03, 0).
            _Stopvelocity = body->velocity();
            body->SetVelocity(_Stopvelocity * kStunSpeed);
        }
    }
    // The wait begins anew with each hit: hits at 0 and 0.05 s end the stun at 0.15 s.
    Invoke("StartMove", kStunSeconds);
    // The draw is cut to a whole number, so 9.7 from a range of 8 to 10 pays 9.
    goldcount = Coins(HitGold);
    if (Animator* anim = An_PigModel.get()) anim->Play("Hit");
    return true;
}

void ObjectGoldenPig::StartMove() {
    if (Rigidbody* body = Ri_ScenePrefab.get()) body->SetVelocity(_Stopvelocity);
}
