// EditPreview: the map being edited tried in the editor with the game's own level objects, a
// gun drawn at random and a reduced aiming layer (EditTouchPanel): a release always fires once
// with the charge grade reached. No ammunition, score or level end; "Btn_EndPreview" ends it
// (hidden when the preview belongs to a save, which ends it itself).
#pragma once
#include <array>
#include <string>

#include "engine/Engine.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"

class SkinTemplate;
namespace engine {
class Animator;
class ParticleSystem;
class Image;
}  // namespace engine

class EditTouchPanel : public EffectWidget {
    COMPONENT(EditTouchPanel)
public:
    static constexpr float kRayLength = 200.0f;
    static constexpr int kTouchMoveMask = 1 << 8;
    static constexpr int kTopGrade = 2;

    SkinTemplate* SkinTemp = nullptr;
    bool IsGod = false;
    engine::Ref<engine::SceneObject> Tager;
    int SpeedGrade = 0;
    bool IsMoustDown = false;
    bool IsReseting = false;
    engine::Vector2 StartScreenPoint, OldScreenPoint;
    int add = 1;
    ED_Void ED_OnTouchDown;  // cleared after its first raise
    ED_Void_I ED_OnAddSpeed;
    ED_1Param<engine::Vector3> ED_OnTouchMove;
    ED_Void ED_OnTouchEnd;
    ED_Void_I ED_OnTouchFire;

    void SuperOnAwake() override;
    void SuperOnStart() override {}
    void FixedUpdate() override;
    void OnDestroy() override;

    void OnMoustDown(engine::Vector2 screen);
    void OnMoustMove(engine::Vector2 screen);
    void OnMoustUp();
    void AddBulletSpeed();

private:
    void OnFier();
    void ResetSights();
    bool TouchAreaAlone(engine::Vector2 screen) const;
    int IntervalMs() const;
    engine::Ref<engine::SceneObject> touchArea;
    engine::Ref<engine::Image> crosshair;
    engine::Ref<engine::ParticleSystem> gunSightUp;
};

class EditPreview : public EffectWidget {
    COMPONENT(EditPreview)
public:
    static constexpr float kCartridgeSeconds = 3.0f;  // then the cartridge goes back to its pool

    std::string json;
    bool IsSave = false;
    ED_Void EventEndPreviwe;
    engine::Ref<engine::SceneObject> uEditParent, Obj_SightTager, Tran_Weapon, Obj_Gunsight, Obj_Muzzle;
    SkinTemplate* SkinTemp = nullptr;
    engine::Ref<engine::Animator> An_Weapon;
    std::array<engine::Ref<engine::ParticleSystem>, 4> Lis_MuzzleEffect;
    engine::Ref<EditTouchPanel> sEditTouchPanel;
    int placed = 0;  // level objects built

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void OnDestroy() override;
    void UpdateWeaponModel();
    void OnTouchFire(int speedGrade);
    void OnTouchMove(engine::Vector3 point);

private:
    void InitOject();
};
