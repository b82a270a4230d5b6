/*
 * Runs the life of a level object from its map line to its return to the pool. Start reads the
 * line, lets the kind load its model through InitObject, adds a shield and begins the movement;
 * without a line it goes through UpdateNew, which may keep an earlier model. The kinds hook the
 * model's break event and pass it on to the creator's listeners. ReadyForReuse keeps the model for
 * another run, while RestAsNew gives model and object back separately, restoring what Awake
 * recorded from the template.
 */
#include "gameplay/objects/ObjectTargetController.h"

#include <cmath>

#include "archive/GameArchives.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/JsonFields.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/objects/ObjectShield.h"

using namespace engine;
namespace map = MapConfigFile;

REGISTER_COMPONENT(ObjectTargetController);
REGISTER_COMPONENT(ObjectTarget);
REGISTER_COMPONENT(ObjectBoss);
REGISTER_COMPONENT(ObjectGoldTarget);
REGISTER_COMPONENT(ObjectObstacle);
REGISTER_COMPONENT(ObjectPitfall);

namespace {
constexpr float kShieldGrowTime = 0.2f;
}  // namespace

void ObjectTargetController::Awake() {
    ScenePrefab = QelUtils::FindGameObjectByName(&gameObject(), "Object");
    // The name and the pose are recorded before a map line or a move changes them, so Deserialize
    // must have filled ObjectName by now. ReadyAsNew puts both back.
    mTemplateName = ObjectName;
    if (SceneObject* part = ScenePrefab.get()) {
        mPartPosition = part->transform().localPosition();
        mPartRotation = part->transform().localRotation();
        mPartScale = part->transform().localScale();
    }
    // StopMoving cancels these calls by the same names; a name changed here must change there too.
    RegisterMethod("MovePath", &ObjectTargetController::MovePath);
    RegisterMethod("RandomPath", &ObjectTargetController::RandomPath);
    RegisterMethod("HideSubstitute", &ObjectTargetController::HideSubstitute);
}

void ObjectTargetController::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "ObjectName", ObjectName);
}

void ObjectTargetController::Start() {
    if (Json_LineData.kind == map::MapNode::Kind::Null) {
        UpdateNew();
        return;
    }
    // The order matters: InitObject needs the names and levels LoadJson sets, and InitShield needs
    // the model InitObject loads. A failure in either of the first two leaves the object without
    // shield or movement.
    if (!LoadJson(Json_LineData) || !InitObject()) return;
    InitShield();
    if (InitMove()) StartMove();
}

void ObjectTargetController::UpdateNew() {
    // InitObject is skipped for a kept model, so its break listener is not hooked a second time.
    if (SceneObject* model = LoadObject.get()) model->SetActive(true);  // reused: its model is kept
    else if (!InitObject()) return;
    if (InitMove()) StartMove();
}

// The defaults are those of a line that lacks the key, and they differ from the fields' own
// initial values: an absent shieldlevel gives -1, no shield, where the field starts at 0. An
// absent objname keeps the template's name. Fields are already overwritten when an unreadable
// linepos makes this return false.
bool ObjectTargetController::LoadJson(const map::MapNode& line) {
    ObjZ = map::MemberFloat(line, map::Key::objz, 10);
    MoveType = map::MemberInt(line, map::Key::movetype, 0);
    Interval = map::MemberFloat(line, map::Key::interval, 0);
    Delayed = map::MemberFloat(line, map::Key::delayed, 0);
    IsTarget = map::MemberInt(line, map::Key::istarger, 0);
    ShieldLevel = map::MemberInt(line, map::Key::shieldlevel, -1);
    Speed = map::MemberFloat(line, map::Key::speed, 0);
    ObjectName = map::MemberText(line, map::Key::objname, ObjectName);
    Vector2 pos;
    if (!map::ParseLinePos(map::MemberText(line, map::Key::linepos, ""), pos)) {
        Log::Warning(Str("Level object '", gameObject().name, "': map line without a readable \"linepos\"; skipped"));
        return false;
    }
    // linepos gives x and y, objz the depth: (2, 3) with objz 10 becomes (2, 3, 10).
    LinePos = {pos.x, pos.y, ObjZ};
    // Taken as they stand, but said: an object thrown out of reach leaves a map that cannot be won.
    const std::pair<const char*, float> values[] = {{"linepos x", pos.x}, {"linepos y", pos.y}, {"objz", ObjZ},
                                                    {"speed", Speed}, {"interval", Interval}, {"delayed", Delayed}};
    for (const auto& [key, value] : values) WarnOutOfReach(key, value);
    return true;
}

void ObjectTargetController::WarnOutOfReach(const char* key, float value) const {
    // The limit itself passes: 10000 is silent, -10000.5 is logged. A value that is not a number
    // fails the comparison and is logged as well.
    if (std::abs(value) <= kPlayableReach) return;
    Log::Warning(Str("Map ", GameArchives::t_play_map_key, ", level object '", gameObject().name, "': \"", key,
                     "\" is ", value, ", outside the playable range of +/-", kPlayableReach));
}

SceneObject* ObjectTargetController::LoadModel(const std::string& modelName, bool namedByLine) {
    // The name comes from a map file: it may pick a template only by a plain name.
    if (namedByLine && !map::IsPlainName(ObjectName)) {
        Log::Warning(Str("Level object '", gameObject().name, "': model name \"", ObjectName, "\" is not a plain name"));
        return nullptr;
    }
    SceneObject* model = PoolManager::Instance()->TakeAsNew(modelName, PoolType::Object, &transform());
    if (!model) return nullptr;
    // Starts invisible; growing it to full size is left to the caller or the movement. LoadObject
    // is set only on success.
    model->transform().SetLocalScale(Vector3::zero());
    LoadObject = model;
    return model;
}

// Level 1 loads "shield/shield_1". The model hangs on the moving part and so travels with it, and
// no field holds it: ReadyAsNew removes it with the part's other children. A missing model is only
// logged, and the object works without it.
void ObjectTargetController::AddShieldModel() {
    if (ShieldLevel < 0 || !ScenePrefab) return;
    std::string name = "shield/shield_" + std::to_string(ShieldLevel);
    SceneObject* shield = PoolManager::Instance()->CreatePool(name, PoolType::Object, &ScenePrefab->transform());
    if (!shield) {
        Log::Warning("没有" + name + "这个物体");
        return;
    }
    shield->transform().SetLocalPosition({0, 0, -0.5f});
    shield->transform().SetLocalScale(Vector3::zero());
    Tween::Scale(shield->transform(), 1.0f, kShieldGrowTime);
}

// Both halves are needed: killing the tween ends the current leg, and cancelling the named calls
// keeps a waiting one from starting the next.
void ObjectTargetController::StopMoving() {
    mStopped = true;
    if (SceneObject* part = ScenePrefab.get()) Tween::Kill(TweenKey(&part->transform()));
    CancelInvoke("MovePath");
    CancelInvoke("HideSubstitute");
    CancelInvoke("RandomPath");
}

void ObjectTargetController::ReadyForReuse() {
    StopMoving();
    // StopMoving has just set this flag; it must be cleared afterwards, or the next run would
    // count as broken from the start.
    mStopped = false;
    mCrossed = false;
    // Lets a delayed call that stored the earlier Life() see that the object has since been handed
    // out again.
    ++mLife;
    ED_OnHitSomething.Clear();
    ED_OnBountyModeBroken.Clear();
    ED_OnDeModeBroken.Clear();
    if (SceneObject* model = LoadObject.get()) {
        Tween::Kill(&model->transform());
        // Hidden until Start, as a new object's model is made there.
        model->SetActive(false);
        model->transform().SetLocalScale(Vector3::zero());
        // Only the broken state is undone; the model stays held in LoadObject for UpdateNew to
        // show again.
        if (auto* broken = model->GetComponent<BrokenControl>()) broken->MakeWhole();
        model->ForEachInChildren<ParticleSystem>([](ParticleSystem* p) { p->Rewind(); }, true);
    }
    StartAgain();
}

// The model has to leave before ReadyAsNew, which destroys whatever still hangs on the root or the
// moving part. A model that ReleaseModel could not restore stays there and is destroyed with the
// rest.
void ObjectTargetController::RestAsNew() {
    PoolManager* pool = PoolManager::Instance();
    gameObject().SetActive(false);
    if (SceneObject* model = ReleaseModel()) pool->RestAsMade(model);
    ReadyAsNew();
    pool->RestAsMade(&gameObject());
}

// Shields are taken off first, from the last child to the first, so that one leaving does not
// shift those still to be visited. With neither an Obstacle nor a BrokenControl the result is null
// and LoadObject keeps the model. On success LoadObject is cleared, so ReadyForReuse no longer
// touches the model.
SceneObject* ObjectTargetController::ReleaseModel() {
    SceneObject* model = LoadObject.get();
    if (!model) return nullptr;
    // A shield hung on the model (InitShield) is the line's, not the model's: it rests apart.
    for (int i = model->transform().childCount() - 1; i >= 0; --i)
        if (auto* shield = model->transform().GetChild(i)->gameObject().GetComponent<ObjectShield>()) shield->RestAsNew();
    if (auto* wall = model->GetComponent<Obstacle>()) wall->MakeNew();
    else if (auto* broken = model->GetComponent<BrokenControl>()) broken->MakeNew();
    else return nullptr;
    Tween::Kill(&model->transform());
    model->ForEachInChildren<ParticleSystem>([](ParticleSystem* p) { p->Rewind(); }, true);
    LoadObject = nullptr;
    return model;
}

void ObjectTargetController::ReadyAsNew() {
    ReadyForReuse();  // moves, timed calls and the creator's listeners; the model is released
    // Without a name this drops every pending call, not just the movement steps StopMoving
    // cancels.
    CancelInvoke();
    StopAllRoutines();
    Tween::Kill(&transform());
    // Its track points (with their decoys) and shield models: made by its last line.
    for (int i = transform().childCount() - 1; i >= 0; --i)
        if (SceneObject* child = &transform().GetChild(i)->gameObject(); child != ScenePrefab.get()) DestroyImmediate(child);
    // The part itself survives, since ScenePrefab is looked up only in Awake; its children go and
    // its pose returns to the recorded one.
    if (SceneObject* part = ScenePrefab.get()) {
        for (int i = part->transform().childCount() - 1; i >= 0; --i) DestroyImmediate(&part->transform().GetChild(i)->gameObject());
        part->transform().SetLocalPosition(mPartPosition);
        part->transform().SetLocalRotation(mPartRotation);
        part->transform().SetLocalScale(mPartScale);
    }
    ClearKindEvent();
    ObjectName = mTemplateName;
    Json_LineData = {};
    LoadObject = nullptr;
    lis_TrackPoint.clear();
    lis_Substitute.clear();
    // These values repeat the initial values in the class. A new field that a line or a move
    // changes needs its reset here, or it carries over to the next owner. mLife is left alone on
    // purpose of counting across lives.
    ObjZ = 10;
    MoveType = 0;
    Interval = -1;
    Delayed = -1;
    IsTarget = -1;
    ShieldLevel = 0;
    Speed = 0;
    LinePos = Vector3::zero();
    ScreenCorners.reset();
    pahtpoint = 0;
    StartD = 0;
    mLeg = TrackLeg{};
}

// A finished crossing counts whatever the model's state. With no model, or no BrokenControl on it,
// only the crossing can make the object spent.
bool ObjectTargetController::IsSpent() const {
    if (mCrossed) return true;
    const SceneObject* model = LoadObject.get();
    const auto* broken = model ? model->GetComponent<BrokenControl>() : nullptr;
    return broken && broken->IsBroken;
}

// Either argument may be null; the flags and the chunks are reset independently.
void ObjectTargetController::UpdateNewTarget(FracturedObject* p1, BrokenControl* broken) {
    if (broken) {
        broken->IsBroken = false;
        broken->IsDelayBroken = false;
    }
    if (p1) p1->ResetChunks();
}

void ObjectTargetController::PlayBreakSound(const std::string& key) {
    if (!key.empty()) SampleSound2D::PlayEffect(key);
}

std::string ObjectTargetController::GunKey() {
    return GameArchives::PlayerModel();
}

// A gun without a table entry gives an empty key, which PlayBreakSound takes as silence.
std::string ObjectTargetController::GunTargetSound() {
    const SkinTemplate* gun = SkinTemplate::Tem(GameArchives::PlayerModel());
    return gun ? gun->TargetSound : std::string();
}

// One body serves three kinds, which differ through the virtual hooks. The gun key is tested here
// because LoadModel tests only ObjectName, yet a plain target's model name holds both: "a" with
// gun key "b" gives "target/a_b".
bool ObjectTarget::InitObject() {
    // Plain target models are named by the gun too, which comes from the store.
    bool plainName = !NamedByGun() || map::IsPlainName(GunKey());
    SceneObject* model = plainName ? LoadModel(ModelName()) : nullptr;
    if (!model) {
        Log::Warning(MissingLog());
    } else if (auto* broken = model->GetComponent<BrokenControl>()) {
        broken->TweenId = ScenePrefab;
        // Only a line with istarger 1 reports its breakable part to the creator; other targets
        // still break and raise the break events.
        if (IsTarget == 1 && ED_OnIsTarget) ED_OnIsTarget(broken);
        broken->ED_OnPieces += ED_2Param<FracturedObject*, BrokenControl*>::Listener(this, &ObjectTarget::OnBreakToPieces);
    }
    if (HasShieldModel()) AddShieldModel();
    return model != nullptr;
}

// For a boss Bounty mode hears first and the hit listeners second; for other targets it is the
// reverse. Movement stops after both, so listeners run before the pending moves are cancelled.
void ObjectTarget::OnBreakToPieces(FracturedObject*, BrokenControl*) {
    PlayBreakSound(BreakSound());
    if (BountyFirst() && ED_OnBountyModeBroken) ED_OnBountyModeBroken(&gameObject());
    if (ED_OnHitSomething) ED_OnHitSomething();
    if (!BountyFirst() && ED_OnBountyModeBroken) ED_OnBountyModeBroken(&gameObject());
    StopMoving();
}

bool ObjectObstacle::InitObject() {
    SceneObject* model = LoadModel("brick/" + ObjectName);
    if (!model) {
        Log::Warning("没有这个物体");
        return false;
    }
    if (auto* wall = model->GetComponent<Obstacle>()) {
        // Unlike a target, an obstacle is reported whatever its istarger value.
        if (ED_OnIsTarget) ED_OnIsTarget(wall);
        wall->ED_OnBreakToPieces += ED_Void::Listener(this, &ObjectObstacle::OnBreakToPieces);
    }
    return true;
}

// Nothing stops the movement here, so a broken obstacle's moving part keeps following its track.
void ObjectObstacle::OnBreakToPieces() {
    if (ED_OnHitSomething) ED_OnHitSomething();
}

bool ObjectPitfall::InitObject() {
    SceneObject* model = LoadModel("Pitfall/" + ObjectName);
    if (!model) {
        Log::Error(Str("Level object '", gameObject().name, "': no pitfall model \"", ObjectName, "\""));
    } else if (auto* broken = model->GetComponent<BrokenControl>()) {
        broken->TweenId = ScenePrefab;
        broken->ED_OnPieces += ED_2Param<FracturedObject*, BrokenControl*>::Listener(this, &ObjectPitfall::OnBreakToPieces);
    }
    AddShieldModel();
    // A missing model makes Start end here, before shield and movement.
    return model != nullptr;
}

// ED_OnBroken comes after the shared events and is the one that carries the broken part. The sound
// is the gun's target sound, the same as for a plain target.
void ObjectPitfall::OnBreakToPieces(FracturedObject*, BrokenControl* broken) {
    PlayBreakSound(GunTargetSound());
    if (ED_OnBountyModeBroken) ED_OnBountyModeBroken(&gameObject());
    if (ED_OnHitSomething) ED_OnHitSomething();
    if (ED_OnBroken) ED_OnBroken(broken);
    StopMoving();
}
