/*
 * Turns one finger's press, drag and release into aiming and firing events, moving the camera,
 * crosshair and aim marker along the way. OnMoustDown puts StartScreenPoint at the screen centre
 * and starts the charge or fire timer, OnMoustMove shifts that point, and FixedUpdate tilts the
 * camera and casts rays through it. OnMoustUp stops the timers, starts the return to rest through
 * ResetSights and fires the shot of a semi-automatic gun. SkinTemp has to be set before a press is
 * accepted.
 */
#include "panels/TouchPanel.h"

#include <algorithm>
#include <cmath>

#include "archive/GameArchives.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/TimerManager.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUIDrag.h"
#include "framework/ui/UGUIEvent.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(TouchPanel);

namespace {
// The first game's third hint was followed.
constexpr const char* kFirstPlay3Key = "GA-FirstPlayGame3";
TimerManager& Timers() { return *Singleton<TimerManager>::Instance(); }

void Show(const Ref<SceneObject>& obj, bool on) {
    if (SceneObject* o = obj.get()) o->SetActive(on);
}

void LightTaptic() {
    if (GameApplication* app = GameApplication::Instance()) app->TapticImpact(QelApplication::TapticImpactType::Light);
}

// The hint object is named by the text of a StringTemplate row, so the key is first turned into
// that text. The result is null when the row is missing, and Show then does nothing.
SceneObject* HintByKey(const SceneObject* root, const char* key) {
    const StringTemplate* row = StringTemplate::Tem(std::string(key));
    return row ? QelUtils::FindGameObjectByNameInAllChildren(root, row->text) : nullptr;
}
}  // namespace

void TouchPanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    mPressHits.reserve(kPressHitRoom);  // a new layer's first press finds its room made
    if (SceneObject* area = QelUtils::FindGameObjectByNameInAllChildren(root, "Text")) {
        touchArea = area;
        auto* relay = area->GetComponent<UGUIEvent>();
        if (!relay) relay = area->AddComponent<UGUIEvent>();
        relay->onPointerDown += [this](PointerEventData& e) { OnMoustDown(e); };
        relay->onPointerUp += [this](PointerEventData&) { OnMoustUp(); };
        relay->onDrag += [this](PointerEventData& e) { OnMoustMove(e); };
    }
    crosshair = QelUtils::FindComponent<Image>(root, "Image");
    gunSightUp = QelUtils::FindComponent<ParticleSystem>(root, "gunSightUp");
    teaching_0 = HintByKey(root, "@1013");
    teaching_1 = HintByKey(root, "@1014");
    teaching_3 = QelUtils::FindGameObjectByNameInAllChildren(root, "teaching_3");
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "aim" + std::to_string(i);
        auto* fill = QelUtils::FindComponent<Image>(root, name + "_4");
        if (fill) fill->type = ImageType::Filled;  // templates cannot name an image type
        // Added even when its objects are missing, so that index 0 stays aim1 and index 1 stays
        // aim2; SetGunsight uses the grade as this index.
        Lis_Gunsight.push_back({QelUtils::FindComponent<RectTransform>(root, name), fill});
    }
}

void TouchPanel::SuperOnStart() {
    // An absent key reads as 0, so a hint counts as new until OnMoustUp stores 1 for it.
    IsFirstGame = CPlayerPrefs::GetInt(GameArchives::kFirstPlayKey, 0) == 0;
    IsFirstGame3 = CPlayerPrefs::GetInt(kFirstPlay3Key, 0) == 0;
    Show(teaching_0, IsFirstGame);
}

void TouchPanel::SetIsGod(bool on) {
    isGod = on;
    Show(teaching_3, IsFirstGame3 && on);
}

// The gun's charge interval and fire period from its table row. A repeating timer whose period
// is 0 or less never catches up, so such a value becomes kMinGunMs, logged once per gun row.
int TouchPanel::GunMs(int ms, const char* column, const SkinTemplate*& warned) {
    if (ms > 0) return ms;
    // The caller passes its own field as warned, so a row with a bad IntervalTime and a bad
    // FiringRate is logged for each, while repeated presses with the same gun stay quiet.
    if (warned != SkinTemp) {
        warned = SkinTemp;
        Log::Warning(Str("TouchPanel: gun ", SkinTemp ? SkinTemp->key : std::string("?"), " has ", column, " ", ms,
                         "; using ", kMinGunMs, " ms"));
    }
    return kMinGunMs;
}

int TouchPanel::IntervalMs() { return SkinTemp ? GunMs(SkinTemp->IntervalTime, "IntervalTime", mWarnedInterval) : kMinGunMs; }
int TouchPanel::FiringMs() { return SkinTemp ? GunMs(SkinTemp->FiringRate, "FiringRate", mWarnedFiring) : kMinGunMs; }

// A field of view outside 0..180 degrees has no projection; the camera then keeps its rest view.
float TouchPanel::ZoomFov() {
    const float zoom = SkinTemp ? SkinTemp->Zoom : kRestFov;
    if (zoom > 0 && zoom < 180) return zoom;
    if (mWarnedZoom != SkinTemp) {
        mWarnedZoom = SkinTemp;
        Log::Warning(Str("TouchPanel: gun ", SkinTemp ? SkinTemp->key : std::string("?"), " has Zoom ", zoom, "; using ",
                         kRestFov));
    }
    return kRestFov;
}

Vector2 TouchPanel::ScreenCentre() { return {Screen::width() * 0.5f, Screen::height() * 0.5f}; }

// The tween id of the aim point's return. Layers that share a marker share this id, so a new
// layer's press can stop a return that an earlier layer began.
const void* TouchPanel::AimKey() const {
    if (const SceneObject* marker = Tager.get()) return marker;
    return this;
}

void TouchPanel::ShowCrosshair(bool on) {
    if (Image* c = crosshair.get()) c->gameObject().SetActive(on);
}

void TouchPanel::KillAimTweens() {
    // The camera is the id of both its rotation and its field of view tweens, so one call stops
    // both. Left running, a return to rest would pull against the zoom of the next press.
    if (Camera* cam = Camera::main()) Tween::KillById(cam);
    if (Image* c = crosshair.get()) Tween::KillById(c);
    Tween::KillById(AimKey());
}

void TouchPanel::OnMoustDown(PointerEventData& e) {
    int uiHits = 0;
    SceneObject* top = nullptr;
    EventSystem::current().RaycastAll(e, mPressHits);
    for (const RaycastResult& hit : mPressHits) {
        if (!hit.graphic) continue;
        if (++uiHits == 1) top = hit.gameObject.get();
    }
    // A press counts when exactly one UI graphic lies under the finger and it is the touch area.
    // With a button on top there are two hits, and the press is left to the button.
    if (uiHits != 1 || !top || top->name != "Text") return;
    // Comes before the IsCanTouch test, so a press on the area is felt even while touches are
    // blocked.
    LightTaptic();
    if (!IsCanTouch()) return;
    if (!SkinTemp) {
        Log::Warning("TouchPanel: press before a gun was set; ignored");
        return;
    }
    if (ED_OnTouchFireDown) ED_OnTouchFireDown();
    if (ED_OnTouchDown) {
        ED_OnTouchDown();
        ED_OnTouchDown = {};
    }
    ShowCrosshair(true);
    // AddBulletSpeed below raises this to 0 at once, without particles or vibration, so charging
    // begins at grade 0.
    SpeedGrade = -1;
    IsMoustDown = true;
    StartScreenPoint = ScreenCentre();
    if (IsFirstGame) {
        // Turns true when the 500 ms timer runs AchieveTips; OnMoustUp reads it to decide whether
        // the hint was followed.
        TimeOK = false;
        Timers().DoOnce(500, Handler<>(this, &TouchPanel::AchieveTips));
    }
    if (IsFirstGame3 && isGod) {
        TimeOK3 = false;
        Timers().DoOnce(2000, Handler<>(this, &TouchPanel::AchieveTips3));
    }
    OldScreenPoint = e.position;
    AddBulletSpeed();
    if (isGod) {
        Timers().DoLoop(0, FiringMs(), Handler<>(this, &TouchPanel::OnFier));
        // Remembers that this press began in god mode, which OnMoustMove, OnFier and OnMoustUp
        // need to know after isGod has changed.
        IsGodTouch = true;
    } else {
        KillAimTweens();
        const int interval = IntervalMs();
        // The zoom spans three charge intervals: 400 ms gives 1.2 s.
        const float zoomTime = interval * 0.001f * 3;
        if (Camera* cam = Camera::main()) Tween::FieldOfView(cam, ZoomFov(), zoomTime).SetId(cam);
        if (Image* c = crosshair.get()) Tween::Scale(c->transform(), 1.5f, zoomTime).SetId(c);
        // An automatic gun waits one interval and then fires at its own period. The others spend
        // the interval charging and fire in OnMoustUp.
        if (SkinTemp->FullAutomatic)
            Timers().DoLoop(interval, FiringMs(), Handler<>(this, &TouchPanel::OnFier));
        else
            Timers().DoLoop(interval, interval, Handler<>(this, &TouchPanel::AddBulletSpeed));
    }
    // The event's position equals OldScreenPoint here, so the aim point does not shift; the call
    // puts the crosshair on it.
    OnMoustMove(e);
    // Aimed now, not at the next physics step: a tap may be released before one runs.
    AimMarkerAt(StartScreenPoint);
}

void TouchPanel::OnMoustMove(PointerEventData& e) {
    if (!IsMoustDown || !IsCanTouch()) return;
    // God mode ended with the finger still down, so the drag is handled as a release. IsGodTouch
    // is still set at that point, which keeps OnMoustUp from firing a shot.
    if (IsGodTouch && !isGod) {
        OnMoustUp();
        return;
    }
    MoveTo(e.position);
}

void TouchPanel::MoveTo(Vector2 screen) {
    // The aim point follows the finger's movement, not its position: with the aim at (540, 960), a
    // drag from (200, 300) to (230, 310) moves it to (570, 970).
    StartScreenPoint = StartScreenPoint + (screen - OldScreenPoint);
    OldScreenPoint = screen;
    PlaceCrosshair();
}

void TouchPanel::PlaceCrosshair() {
    if (Image* c = crosshair.get())
        RectTransform::Of(c->gameObject())->SetAnchoredPosition(UGUIDrag::PositionConvert(transform(), StartScreenPoint));
}

void TouchPanel::AimMarkerAt(Vector2 screen) {
    Camera* cam = Camera::main();
    SceneObject* marker = Tager.get();
    if (!cam || !marker) return;
    RaycastHit hit;
    // When the ray meets nothing within kRayLength, the marker keeps its last position.
    if (Physics::Raycast(cam->ScreenPointToRay(screen), hit, kRayLength)) marker->transform().SetPosition(hit.point);
}

void TouchPanel::FixedUpdate() {
    if (!IsMoustDown) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    Vector2 p = crosshair ? RectTransform::Of(crosshair->gameObject())->anchoredPosition() : Vector2{};
    // Maps an offset to -1..1: 100 units give 0.5, or 5 degrees at a maxAngle of 10, and 200 or
    // more give the full tilt. Zero takes the first branch, so the second never divides by it.
    auto sway = [](float v) { return std::fabs(v) < kSwayRange ? v / kSwayRange : v / std::fabs(v); };
    const Steering setting = SteeringTuning ? SteeringTuning() : Steering{};
    const Quaternion target = Quaternion::Euler(-sway(p.y) * setting.maxAngle, sway(p.x) * setting.maxAngle, 0);
    Transform& camTran = cam->transform();
    // The share of the remaining turn made in this step: 0.02 s times 3 gives 0.06. The clamp
    // keeps a long step from overshooting the target.
    const float factor = Mathf::Clamp01(Time::fixedDeltaTime() * setting.smoothFactor);
    camTran.SetLocalRotation(Quaternion::Lerp(camTran.localRotation(), target, factor));
    AimMarkerAt(StartScreenPoint);
    RaycastHit hit;
    // Cast after the camera has turned, and limited to kTouchMoveMask, while the marker's own ray
    // passes no mask.
    if (Physics::Raycast(cam->ScreenPointToRay(StartScreenPoint), hit, kRayLength, kTouchMoveMask) && ED_OnTouchMove)
        ED_OnTouchMove(hit.point);
}

void TouchPanel::AddBulletSpeed() {
    // The grade goes from -1 to 0 at the press and to 1 at the next timer step. After that the
    // loop's calls return here until the release clears it.
    if (IsNoAmmo || SpeedGrade > 0) return;
    if (SpeedGrade >= 0) {
        if (ParticleSystem* fx = gunSightUp.get()) fx->Play();
        LightTaptic();
    }
    SpeedGrade += add;
    if (ED_OnAddSpeed) ED_OnAddSpeed(SpeedGrade);
    SetGunsight(SpeedGrade);
}

void TouchPanel::SetGunsight(int index) {
    for (int i = 0; i < static_cast<int>(Lis_Gunsight.size()); ++i) {
        const Gunsight& sight = Lis_Gunsight[i];
        if (RectTransform* rect = sight.Rect_Gunsight.get()) rect->gameObject().SetActive(i == index);
        Image* fill = sight.ProgressBar.get();
        if (i != index || !fill) continue;
        // Refilled from empty over one interval, so the bar is full about when the next charge
        // step is due. The earlier fill is stopped first, or two tweens would write the same
        // amount.
        fill->SetFillAmount(0);
        Tween::KillById(fill);
        Tween::FillAmount(fill, 1, IntervalMs() / 1000.0f).SetId(fill);
    }
}

void TouchPanel::OnFier() {
    if (!isGod) {
        // The press began in god mode and god mode has ended since; its fire loop must not go on
        // as normal shots.
        if (IsGodTouch) return;
        // IsMoustDown is not tested on this path, because the release shot arrives after
        // ResetSights has cleared it.
        if (ED_OnTouchFire) ED_OnTouchFire(SpeedGrade);
    } else if (IsMoustDown && ED_OnTouchFire) {
        ED_OnTouchFire(-1);
    }
}

void TouchPanel::AchieveTips() {
    TimeOK = true;
    Show(teaching_0, false);
    Show(teaching_1, true);
}

void TouchPanel::AchieveTips3() {
    TimeOK3 = true;
    Show(teaching_3, false);
}

void TouchPanel::OnMoustUp() {
    // Both timers stop before the IsCanTouch test below, so a release while touches are blocked
    // still ends charging and firing.
    Timers().ClearTimer(Handler<>(this, &TouchPanel::AddBulletSpeed));
    Timers().ClearTimer(Handler<>(this, &TouchPanel::OnFier));
    if (IsFirstGame) {
        // A followed hint is stored and stays off in later games; otherwise teaching_0 comes back
        // for another try.
        if (TimeOK) {
            CPlayerPrefs::SetInt(GameArchives::kFirstPlayKey, 1);
            CPlayerPrefs::Save();
            IsFirstGame = false;
            Show(teaching_0, false);
        } else {
            Show(teaching_0, true);
        }
        Show(teaching_1, false);
    }
    if (IsFirstGame3 && TimeOK3) {
        CPlayerPrefs::SetInt(kFirstPlay3Key, 1);
        CPlayerPrefs::Save();
        IsFirstGame3 = false;
    }
    if (!IsMoustDown || !IsCanTouch()) return;
    if (ED_OnTouchUp) ED_OnTouchUp();
    // The return it starts is delayed and SpeedGrade is left alone, so the shot below still uses
    // this press's aim point and charge.
    ResetSights();
    if (!isGod && !IsGodTouch && SkinTemp && !SkinTemp->FullAutomatic) {
        AimMarkerAt(StartScreenPoint);  // the shot goes along the ray through the aim point
        OnFier();
    }
    ShowCrosshair(false);
    IsMoustDown = false;
    IsGodTouch = false;
}

void TouchPanel::ResetSights() {
    IsMoustDown = false;
    Timers().ClearTimer(Handler<>(this, &TouchPanel::OnFier));
    ShowCrosshair(false);
    Image* c = crosshair.get();
    KillAimTweens();
    // The view holds for 0.3 s after the release. The camera and aim point then take another 0.3
    // s, so they are at rest after 0.6 s.
    constexpr float kDelay = 0.3f;
    if (Camera* cam = Camera::main()) {
        Tween::LocalRotate(cam->transform(), Vector3::zero(), 0.3f).SetDelay(kDelay).SetId(cam);
        Tween::FieldOfView(cam, kRestFov, 0.3f).SetDelay(kDelay).SetId(cam);
    }
    if (c) Tween::Scale(c->transform(), 1.0f, 0.1f).SetDelay(kDelay).SetId(c);
    // The aim point calls back into the layer, so it dies with it.
    Tween::To([this] { return StartScreenPoint; },
              [this](Vector2 v) {
                  StartScreenPoint = v;
                  PlaceCrosshair();
                  AimMarkerAt(v);
              },
              ScreenCentre(), 0.3f)
        .SetDelay(kDelay)
        .SetId(AimKey())
        .SetTarget(this)
        .OnComplete([this] {
            // IsReseting is one of the flags IsCanTouch tests, so where it was set it stops
            // blocking presses once the aim point is back at the centre.
            IsReseting = false;
            Show(touchArea, true);
        });
    if (ED_OnTouchEnd) ED_OnTouchEnd();
    if (ED_OnAddSpeed) ED_OnAddSpeed(0);
}

// Ends a touch without a shot. Unlike OnMoustUp it does not ask IsCanTouch, raises no ED_OnTouchUp
// and leaves the stored hints alone. isGod is not changed here; that is done through SetIsGod.
void TouchPanel::ExitGod() {
    Timers().ClearTimer(Handler<>(this, &TouchPanel::AddBulletSpeed));
    Timers().ClearTimer(Handler<>(this, &TouchPanel::OnFier));
    Timers().ClearTimer(Handler<>(this, &TouchPanel::AchieveTips));
    ResetSights();
    ShowCrosshair(false);
    IsGodTouch = false;
}

void TouchPanel::OnDestroy() {
    // Every timer of this layer goes, however many presses scheduled: none may call in later.
    if (!Singleton<TimerManager>::applicationIsQuitting) {
        if (TimerManager* tm = SceneObject::FindObjectOfType<TimerManager>(true)) {
            for (void (TouchPanel::*m)() : {&TouchPanel::AddBulletSpeed, &TouchPanel::OnFier, &TouchPanel::AchieveTips,
                                            &TouchPanel::AchieveTips3}) {
                const Handler<> h(this, m);
                // Repeated for one handler until the count stops falling, since several presses
                // can leave several entries. An unchanged count means none was left to remove.
                for (size_t n = tm->scheduledCount(); n > 0; n = tm->scheduledCount()) {
                    tm->ClearTimer(h);
                    if (tm->scheduledCount() == n) break;
                }
            }
        }
    }
    Tween::KillById(AimKey());
}
