// TouchPanel: the full-screen aiming layer of a level. A press on its touch area "Text" starts
// aiming, drags move the aim point, the release fires (semi-automatic guns); full-automatic guns
// and god mode fire from a timer while the finger is down. The layer only raises events; the
// game scene turns them into shots. While any block flag is set, touches are ignored.
//   touch->ED_OnTouchFire += ED_Void_I::Listener(scene, &GameScene::OnTouchFire);
#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"

namespace engine {
class Image;
class ParticleSystem;
class PointerEventData;
class RectTransform;
class SceneObject;
}  // namespace engine
class SkinTemplate;

class TouchPanel : public EffectWidget {
    COMPONENT(TouchPanel)
public:
    struct Gunsight {
        engine::Ref<engine::RectTransform> Rect_Gunsight;
        engine::Ref<engine::Image> ProgressBar;
    };

    static constexpr float kRayLength = 200.0f;
    static constexpr int kTouchMoveMask = 1 << 8;
    static constexpr float kSwayRange = 200.0f;  // UI units of crosshair offset for the full tilt
    static constexpr int kMinGunMs = 50;         // stands in for a charge interval or fire period <= 0
    static constexpr float kRestFov = 60.0f;     // the camera's field of view when not aiming

    // The camera steering's tuning, read each physics step: the gameplay's tuning asset (a floor
    // up) answers it. Unset, the asset's own defaults.
    struct Steering {
        float maxAngle = 10;
        float smoothFactor = 3;
    };
    static inline Steering (*SteeringTuning)() = nullptr;

    // Written by the game scene.
    SkinTemplate* SkinTemp = nullptr;
    engine::Ref<engine::SceneObject> Tager;  // the aim marker
    bool IsNoGame = true;
    bool IsLevelEnd = true;
    bool IsCameraMove = false;
    bool IsShopping = false;
    bool IsNoAmmo = false;
    bool IsReseting = false;
    bool IsGodCanFier = true;  // carried from layer to layer; the layer never reads it
    int SpeedGrade = 0;

    ED_Void ED_OnTouchFireDown;
    ED_Void ED_OnTouchDown;  // cleared after its first raise
    ED_Void_I ED_OnAddSpeed;
    ED_1Param<engine::Vector3> ED_OnTouchMove;
    ED_Void ED_OnTouchUp;
    ED_Void ED_OnTouchEnd;
    ED_Void_I ED_OnTouchFire;  // the grade, -1 for a god-mode shot

    bool IsGod() const { return isGod; }
    void SetIsGod(bool on);
    bool IsCanTouch() const { return !(IsNoGame || IsLevelEnd || IsCameraMove || IsShopping || IsNoAmmo || IsReseting); }

    // The release; the game scene also calls it with no event when god mode ends.
    void OnMoustUp();
    void ResetSights();
    void ExitGod();

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void OnMoustDown(engine::PointerEventData& e);
    void OnMoustMove(engine::PointerEventData& e);
    void MoveTo(engine::Vector2 screen);
    void AddBulletSpeed();
    void SetGunsight(int index);
    void OnFier();
    void AchieveTips();
    void AchieveTips3();
    void PlaceCrosshair();
    void ShowCrosshair(bool on);
    void AimMarkerAt(engine::Vector2 screen);
    void KillAimTweens();
    const void* AimKey() const;
    static engine::Vector2 ScreenCentre();
    int GunMs(int ms, const char* column, const SkinTemplate*& warned);
    int IntervalMs();
    int FiringMs();
    float ZoomFov();

    bool isGod = false;
    bool IsMoustDown = false;
    bool IsGodTouch = false;
    engine::Vector2 StartScreenPoint;
    engine::Vector2 OldScreenPoint;
    int add = 1;
    bool IsFirstGame = true;
    bool IsFirstGame3 = true;
    bool TimeOK = false;
    bool TimeOK3 = false;
    std::vector<Gunsight> Lis_Gunsight;
    static constexpr size_t kPressHitRoom = 16;
    std::vector<engine::RaycastResult> mPressHits;  // what a press is over, kept for its room
    const SkinTemplate* mWarnedInterval = nullptr;  // the gun rows whose bad timing was last logged
    const SkinTemplate* mWarnedFiring = nullptr;
    const SkinTemplate* mWarnedZoom = nullptr;

    engine::Ref<engine::SceneObject> touchArea;
    engine::Ref<engine::Image> crosshair;
    engine::Ref<engine::ParticleSystem> gunSightUp;
    engine::Ref<engine::SceneObject> teaching_0;
    engine::Ref<engine::SceneObject> teaching_1;
    engine::Ref<engine::SceneObject> teaching_3;
};
