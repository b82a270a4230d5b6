/*
 * Runs a playable trial of a map from its JSON text: places the map's objects, gives the player a
 * random gun and turns touches into aiming and shots. The touch layer keeps the press state, aim
 * point and speed grade, and reports through delegates; the preview answers them by turning the
 * weapon and firing pooled bullets. The two share the gun's skin row and one marker object, which
 * the touch layer moves to the aimed spot and the preview fires at. After a release the sights
 * must finish resetting before a new press counts.
 */
#include "editor/EditPreview.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/TimerManager.h"
#include "framework/ZebTools.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/PanelManager.h"
#include "framework/ui/UGUIDrag.h"
#include "framework/ui/UGUIEvent.h"
#include "gameplay/GameSetting.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/objects/ObjectTargetController.h"
#include "gameplay/objects/Warhead.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(EditTouchPanel);
REGISTER_COMPONENT(EditPreview);

namespace {
TimerManager& Timers() { return *Singleton<TimerManager>::Instance(); }
Vector2 Centre() { return {Screen::width() * 0.5f, Screen::height() * 0.5f}; }
constexpr float kGunScale = 20.0f;
constexpr float kCartridgeForce = 10.0f;
}  // namespace

// ---------------------------------------------------------------- the touch layer

void EditTouchPanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    if (SceneObject* area = QelUtils::FindGameObjectByNameInAllChildren(root, "Text")) {
        touchArea = area;
        auto* relay = area->GetComponent<UGUIEvent>();
        if (!relay) relay = area->AddComponent<UGUIEvent>();
        // The listeners hold a Ref instead of a bare this, so an event that arrives after the
        // panel is destroyed finds it empty and does nothing.
        Ref<EditTouchPanel> self(this);
        relay->onPointerDown += [self](PointerEventData& e) { if (self) self->OnMoustDown(e.position); };
        relay->onPointerUp += [self](PointerEventData&) { if (self) self->OnMoustUp(); };
        relay->onDrag += [self](PointerEventData& e) { if (self) self->OnMoustMove(e.position); };
    }
    crosshair = QelUtils::FindComponent<Image>(root, "Image");
    gunSightUp = QelUtils::FindComponent<ParticleSystem>(root, "gunSightUp");
}

// Milliseconds between two grade steps while holding. A missing skin, or an IntervalTime of 0 or
// less, falls back to kMinGunMs, so the loop never gets a zero or negative period from the table.
int EditTouchPanel::IntervalMs() const {
    return SkinTemp && SkinTemp->IntervalTime > 0 ? SkinTemp->IntervalTime : TouchPanel::kMinGunMs;
}

// True when exactly one graphic lies under the point and it is the touch area. Hits without a
// graphic are not counted; no hit at all, or a button overlapping the area, gives false.
bool EditTouchPanel::TouchAreaAlone(Vector2 screen) const {
    int hits = 0;
    SceneObject* top = nullptr;
    for (const RaycastResult& hit : EventSystem::current().RaycastAll(screen))
        if (hit.graphic && ++hits == 1) top = hit.gameObject.get();
    return hits == 1 && top && top->name == "Text";
}

void EditTouchPanel::OnMoustDown(Vector2 screen) {
    if (!SkinTemp || IsReseting) return;
    // Works once: the delegate is emptied after the call, so later presses don't repeat it, and a
    // listener added during the call is dropped too.
    if (ED_OnTouchDown) {
        ED_OnTouchDown();
        ED_OnTouchDown = {};
    }
    if (Image* c = crosshair.get()) c->gameObject().SetActive(true);
    // Starting at -1 lets the direct AddBulletSpeed call below make the first step silently; the
    // later steps come from the timer with effects.
    SpeedGrade = -1;
    IsMoustDown = true;
    // Aiming is relative: the aim point starts at the screen centre wherever the finger lands, and
    // drags shift it by the finger's movement.
    StartScreenPoint = Centre();
    OldScreenPoint = screen;
    AddBulletSpeed();
    // God mode fires at once and repeats while held, without zoom or grade steps. Otherwise the
    // press charges: the grade rises per interval and the shot leaves on release.
    if (IsGod) {
        Timers().DoLoop(0, std::max(SkinTemp->FiringRate, TouchPanel::kMinGunMs), Handler<>(this, &EditTouchPanel::OnFier));
    } else {
        // The zoom lasts three grade intervals, in seconds: an interval of 200 ms gives 0.6 s. The
        // camera is also the tween's id, which lets ResetSights stop a zoom still running.
        const float zoomTime = IntervalMs() * 0.001f * 3;
        if (Camera* cam = Camera::main()) Tween::FieldOfView(cam, SkinTemp->Zoom, zoomTime).SetId(cam);
        if (Image* c = crosshair.get()) Tween::Scale(c->transform(), 1.5f, zoomTime);
        Timers().DoLoop(IntervalMs(), IntervalMs(), Handler<>(this, &EditTouchPanel::AddBulletSpeed));
    }
}

void EditTouchPanel::AddBulletSpeed() {
    // The loop keeps ticking until release, so at the top grade this return is what stops further
    // steps, effects and haptics.
    if (SpeedGrade >= kTopGrade) return;
    if (SpeedGrade >= 0) {
        if (ParticleSystem* fx = gunSightUp.get()) fx->Play();
        if (GameApplication* app = GameApplication::Instance()) app->TapticImpact(QelApplication::TapticImpactType::Light);
    }
    SpeedGrade += add;
    if (ED_OnAddSpeed) ED_OnAddSpeed(SpeedGrade);
}

void EditTouchPanel::OnMoustMove(Vector2 screen) {
    // A skipped move leaves OldScreenPoint as it was, so the next accepted move adds the whole
    // distance travelled since the last accepted one.
    if (!IsMoustDown || !TouchAreaAlone(screen)) return;
    StartScreenPoint = StartScreenPoint + (screen - OldScreenPoint);
    OldScreenPoint = screen;
    if (Image* c = crosshair.get())
        RectTransform::Of(c->gameObject())->SetAnchoredPosition(UGUIDrag::PositionConvert(transform(), StartScreenPoint));
    Camera* cam = Camera::main();
    if (!cam) return;
    RaycastHit hit;
    // Two casts along the same ray: this one takes whatever is hit and moves the marker that
    // bullets fly towards; the next is limited to kTouchMoveMask and gives the point the weapon
    // turns to. A miss leaves the previous target in place.
    if (Tager && Physics::Raycast(cam->ScreenPointToRay(StartScreenPoint), hit, kRayLength)) Tager->transform().SetPosition(hit.point);
    if (Physics::Raycast(cam->ScreenPointToRay(StartScreenPoint), hit, kRayLength, kTouchMoveMask) && ED_OnTouchMove)
        ED_OnTouchMove(hit.point);
}

void EditTouchPanel::FixedUpdate() {
    if (!IsMoustDown) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    const Vector2 p = crosshair ? RectTransform::Of(crosshair->gameObject())->anchoredPosition() : Vector2{};
    // Maps an offset to -1..1: proportional inside kSwayRange, just the sign outside it. With a
    // range of 100, 50 gives 0.5 and -300 gives -1. Zero takes the first branch, so the second
    // never divides by it.
    auto sway = [](float v) { return std::fabs(v) < TouchPanel::kSwayRange ? v / TouchPanel::kSwayRange : v / std::fabs(v); };
    const GameSetting& s = *GameSetting::Instance();
    // A crosshair above the centre needs a negative pitch to tilt the camera up, hence the minus
    // on y; x drives the yaw directly.
    const Quaternion target = Quaternion::Euler(-sway(p.y) * s.CamareMaxAngle, sway(p.x) * s.CamareMaxAngle, 0);
    Transform& t = cam->transform();
    t.SetLocalRotation(Quaternion::Lerp(t.localRotation(), target, Mathf::Clamp01(Time::fixedDeltaTime() * s.CamareSmoothFactor)));
}

void EditTouchPanel::OnMoustUp() {
    // The loops are cleared before the press check, so no timer survives even a release without an
    // accepted press.
    Timers().ClearTimer(Handler<>(this, &EditTouchPanel::AddBulletSpeed));
    Timers().ClearTimer(Handler<>(this, &EditTouchPanel::OnFier));
    if (!IsMoustDown) return;
    IsReseting = true;
    // ResetSights raises ED_OnTouchEnd, so listeners hear of the end before the final shot below.
    // The marker isn't moved by the reset, so that shot still goes to the last aimed spot.
    ResetSights();
    // God mode also fires once more on release, at grade 0. The max keeps a grade still below zero
    // from being passed on.
    if (ED_OnTouchFire) ED_OnTouchFire(IsGod ? 0 : std::max(SpeedGrade, 0));
    if (Image* c = crosshair.get()) c->gameObject().SetActive(false);
    IsMoustDown = false;
}

void EditTouchPanel::OnFier() {
    if (IsMoustDown && ED_OnTouchFire) ED_OnTouchFire(0);
}

// Hides the touch area and eases camera and aim point back, 0.3 s of waiting plus 0.3 s of
// movement. The completion of the aim point's tween ends the reset, so input returns after about
// 0.6 s.
void EditTouchPanel::ResetSights() {
    if (SceneObject* area = touchArea.get()) area->SetActive(false);
    constexpr float kDelay = 0.3f;
    if (Camera* cam = Camera::main()) {
        // The zoom must be stopped first, or it would pull the field of view against the tween
        // that restores it.
        Tween::KillById(cam);
        Tween::LocalRotate(cam->transform(), Vector3::zero(), 0.3f).SetDelay(kDelay);
        Tween::FieldOfView(cam, TouchPanel::kRestFov, 0.3f).SetDelay(kDelay);
    }
    Ref<EditTouchPanel> self(this);
    Tween::To([self] { return self ? self->StartScreenPoint : Vector2{}; },
              [self](Vector2 v) { if (self) self->StartScreenPoint = v; }, Centre(), 0.3f)
        .SetDelay(kDelay)
        .SetTarget(this)
        .OnComplete([self] {
            if (!self) return;
            self->IsReseting = false;
            if (SceneObject* area = self->touchArea.get()) area->SetActive(true);
        });
    if (ED_OnTouchEnd) ED_OnTouchEnd();
}

void EditTouchPanel::OnDestroy() {
    // The loops are bound to this object and must not outlive it. The manager is searched for in
    // the scene and may be absent at teardown, in which case there is nothing to clear.
    if (TimerManager* tm = SceneObject::FindObjectOfType<TimerManager>(true)) {
        tm->ClearTimer(Handler<>(this, &EditTouchPanel::AddBulletSpeed));
        tm->ClearTimer(Handler<>(this, &EditTouchPanel::OnFier));
    }
}

// ---------------------------------------------------------------- the preview

void EditPreview::SuperOnAwake() {
    uEditParent = SceneObject::Create("PreviewObjects");
    Ref<EditPreview> self(this);
    if (auto* b = QelUtils::FindComponent<Button>(&gameObject(), "Btn_EndPreview"))
        b->onClick += [self] { if (self && self->EventEndPreviwe) self->EventEndPreviwe(); };
}

// The skin and marker have to exist before the touch layer is made, because its setup callback
// copies both; a touch layer without a skin ignores every press. The map text and IsSave are read
// here, so they must be set before the start.
void EditPreview::SuperOnStart() {
    if (SceneObject* b = QelUtils::FindGameObjectByNameInAllChildren(&gameObject(), "Btn_EndPreview")) b->SetActive(!IsSave);
    InitOject();
    Obj_SightTager = SceneObject::Create("Tager");
    Tran_Weapon = SceneObject::Create("Weapon");
    Tran_Weapon->transform().SetPosition(GameSetting::Instance()->WeaponPos_Start);
    UpdateWeaponModel();
    Ref<EditPreview> self(this);
    sEditTouchPanel = PanelManager::Create<EditTouchPanel>("UI/Prefabs/TouchPanel", &gameObject(), [self](EditTouchPanel* t) {
        if (!self) return;
        t->SkinTemp = self->SkinTemp;
        t->Tager = self->Obj_SightTager;
        t->ED_OnTouchFire += ED_Void_I::Listener(self.get(), &EditPreview::OnTouchFire);
        t->ED_OnTouchMove += ED_1Param<Vector3>::Listener(self.get(), &EditPreview::OnTouchMove);
    });
    // The end button stays above the touch layer.
    if (SceneObject* b = QelUtils::FindGameObjectByName(&gameObject(), "Btn_EndPreview")) b->transform().SetAsLastSibling();
}

// Creates one pooled object per line of a known kind and hands it the line's data. Empty or
// unparsable text places nothing, and lines with other names, such as a separate unlock line, are
// passed over.
void EditPreview::InitOject() {
    if (json.empty()) return;
    auto root = MapConfigFile::ParseRoot(json, "the preview");
    if (!root) return;
    static const std::pair<const char*, const char*> kinds[] = {
        {MapConfigFile::kBoss, "Entities/Prefabs/Object/Object_Boss"},
        {MapConfigFile::kObstacle, "Entities/Prefabs/Object/Object_Obstacle"},
        {MapConfigFile::kTarget, "Entities/Prefabs/Object/Object_Target"},
        {MapConfigFile::kGoldTarget, "Entities/Prefabs/Object/Object_GoldTarget"},
        {MapConfigFile::kPitfall, "Entities/Prefabs/Object/Object_Pitfall"}};
    for (const auto& line : *root) {
        const std::string name = MapConfigFile::MemberText(line, "name", "");
        for (const auto& [kind, path] : kinds) {
            if (name != kind) continue;
            SceneObject* obj = PoolManager::Instance()->CreatePool(path, &uEditParent->transform());
            if (auto* c = obj ? obj->GetComponent<ObjectTargetController>() : nullptr) {
                c->Json_LineData = line;
                // Counts only objects that carry a controller and so received their line.
                ++placed;
            }
        }
    }
}

void EditPreview::UpdateWeaponModel() {
    SkinTemp = SkinTemplate::Tem(std::to_string(ZebTools::RandomRange(1001, 1011)));
    // An id without a row in the table falls back to the first gun.
    if (!SkinTemp) SkinTemp = SkinTemplate::Tem("1001");
    if (!SkinTemp || !Tran_Weapon) return;
    SceneObject* model = PoolManager::Instance()->CreatePool(SkinTemp->WeaponModel, PoolType::Weapon, &Tran_Weapon->transform());
    if (!model) return;
    Obj_Gunsight = model;
    // The order matters: indexes 0 to 2 are the speed grades OnTouchFire plays, and index 3 is the
    // god effect.
    const char* effects[] = {"_0", "_1", "_2", "_god"};
    for (size_t i = 0; i < 4; ++i)
        Lis_MuzzleEffect[i] = QelUtils::FindComponent<ParticleSystem>(model, Str("muzzle_", SkinTemp->WeaponModel, effects[i]));
    Obj_Muzzle = QelUtils::FindGameObjectByNameInAllChildren(model, "muzzle");
    model->transform().SetLocalScale(Vector3::one() * kGunScale);
    An_Weapon = model->GetComponent<Animator>();
}

void EditPreview::OnTouchFire(int speedGrade) {
    if (!SkinTemp) return;
    // Keeps the grade within the three graded muzzle effects, so a grade of 5 would play and fire
    // as 2.
    const int grade = std::clamp(speedGrade, 0, 2);
    if (ParticleSystem* fx = Lis_MuzzleEffect[static_cast<size_t>(grade)].get()) fx->Play();
    if (Animator* a = An_Weapon.get()) a->Play(SkinTemp->WeaponModel);
    SceneObject* gun = Obj_Gunsight.get();
    // A model without a "muzzle" child shoots from its own origin.
    SceneObject* muzzle = Obj_Muzzle ? Obj_Muzzle.get() : gun;
    if (!gun || !muzzle) return;
    auto* pool = PoolManager::Instance();
    // Bullets hang under the same parent as the map objects, so those still there go when the
    // preview is destroyed.
    if (SceneObject* obj = pool->CreatePool(SkinTemp->BulletModel, PoolType::Bullet, &uEditParent->transform())) {
        obj->transform().SetPosition(muzzle->transform().position());
        obj->transform().SetRotation(gun->transform().rotation());
        if (auto* bullet = obj->GetComponent<Warhead>()) {
            bullet->SkinTemp = SkinTemp;
            Vector3 dir = Obj_SightTager ? Obj_SightTager->transform().position() - muzzle->transform().position() : Vector3::forward();
            // A marker sitting on the muzzle gives a near-zero vector with no usable direction, so
            // the shot goes straight forward. Otherwise only the direction counts: a marker 10
            // units ahead and a speed of 50 give (0, 0, 50).
            if (dir.magnitude() < 1e-5f) dir = Vector3::forward();
            bullet->ResetFier(grade, dir.normalized() * static_cast<float>(SkinTemp->BulletSpeed));
        }
    }
    if (SceneObject* cartridge = pool->CreatePool("cartridge", PoolType::Bullet, nullptr)) {
        const Vector3 e = gun->transform().eulerAngles();
        cartridge->transform().SetPosition(gun->transform().position());
        cartridge->transform().SetEulerAngles({e.x + 90, e.y, e.z});
        if (auto* body = cartridge->GetComponent<Rigidbody>()) {
            // Throws the case sideways and up: for an unrotated gun, right turned 60 degrees about
            // forward is (0.5, 0.87, 0), a force of about (5, 8.7, 0).
            const Quaternion turn = Quaternion::AngleAxis(60, gun->transform().forward());
            body->AddForce((turn * gun->transform().right()) * kCartridgeForce);
        }
        // Cartridges go back to the pool, so a long preview grows nothing.
        pool->RecyclePool(kCartridgeSeconds, cartridge, true);
    }
}

void EditPreview::OnTouchMove(Vector3 point) {
    if (SceneObject* w = Tran_Weapon.get()) w->transform().LookAt(point);
}

void EditPreview::OnDestroy() {
    if (EditTouchPanel* t = sEditTouchPanel.get()) Destroy(&t->gameObject());
    // These were created without the panel as parent, so they have to be destroyed by hand; the
    // map objects and the gun model go with their parents.
    for (Ref<SceneObject>* o : {&Obj_SightTager, &uEditParent, &Tran_Weapon})
        if (SceneObject* obj = o->get()) Destroy(obj);
}
