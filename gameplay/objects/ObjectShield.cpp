/*
 * Ties a shield to the pieces that unlock it. A level object's InitShield hangs a shield on its
 * loaded model and passes on the unlock lines; the shield's SuperOnStart loads its own model,
 * locks it and creates one ObjectUnlock per line. Each piece that breaks reports back through
 * ED_OnBreakieces, and OnBreakiecesMinor shortens the list, updates the counter and unlocks the
 * shield when the list is empty. RestAsNew undoes this set-up for the next owner.
 */
#include "gameplay/objects/ObjectShield.h"

#include <algorithm>

#include "framework/PoolManager.h"
#include "framework/QelUtils.h"

using namespace engine;

REGISTER_COMPONENT(ObjectUnlock);
REGISTER_COMPONENT(ObjectShield);
REGISTER_COMPONENT(ShieldControl);

// The model name is fixed here, so LoadModel is told to skip its check of the line's name.
// LoadModel leaves the model at scale 0 and the tween grows it. Returning false makes Start end
// before any shield or movement.
bool ObjectUnlock::InitObject() {
    SceneObject* model = LoadModel("shield/unlockS", false);
    if (!model) {
        Log::Warning("没有这个物体");
        return false;
    }
    Tween::Scale(model->transform(), 1.0f, 0.2f);
    if (auto* broken = model->GetComponent<BrokenControl>()) {
        broken->TweenId = ScenePrefab;
        broken->ED_OnPieces += ED_2Param<FracturedObject*, BrokenControl*>::Listener(this, &ObjectUnlock::OnBreakToPieces);
    }
    return true;
}

// The shield is told first, so the piece is off its list before the piece's own movement is
// stopped.
void ObjectUnlock::OnBreakToPieces(FracturedObject*, BrokenControl*) {
    if (ED_OnBreakieces) ED_OnBreakieces(this);
    StopMoving();
}

void ObjectTargetController::InitShield() {
    // LoadJson gives -1 when the line has no shield level, which means no shield. The model must
    // already be loaded, so Start calls this after InitObject.
    if (ShieldLevel < 0 || !LoadObject) return;
    SceneObject* go = PoolManager::Instance()->TakeAsNew("Entities/Prefabs/Object/Object_Shield", PoolType::None, &LoadObject->transform());
    auto* shield = go ? go->GetComponent<ObjectShield>() : nullptr;
    if (!shield) {
        Log::Warning("Level object: no shield template \"Object/Object_Shield\"");
        return;
    }
    // Pieces are created beside the owner, under its parent, so they do not move along with the
    // shielded model.
    Transform* parent = transform().parent();
    shield->Parent = parent ? &parent->gameObject() : nullptr;
    shield->ShieldLevel = ShieldLevel;
    go->transform().SetLocalPosition(Vector3::zero());
    shield->Json_LineData = Json_LineData.unlock;
}

void ObjectShield::SuperOnAwake() {
    ScenePrefab = QelUtils::FindGameObjectByName(&gameObject(), "Object");
}

void ObjectShield::SuperOnStart() {
    // Levels above 1 share one model: level 3 loads Shield_1. InitShield makes no shield below
    // level 0.
    std::string modelName = ShieldLevel >= 1 ? "Shield_1" : ShieldLevel == 0 ? "Shield_0" : "";
    SceneObject* model = nullptr;
    if (ScenePrefab) model = PoolManager::Instance()->TakeAsNew("shield/" + modelName, PoolType::Object, &ScenePrefab->transform());
    if (model) {
        LoadObject = model;
        model->transform().SetLocalPosition(Vector3::zero());
        model->transform().SetLocalScale(Vector3::zero());
        Tween::Scale(model->transform(), 1.0f, 0.2f);
        sBrokenControl = model->GetComponent<BrokenControl>();
        if (BrokenControl* broken = sBrokenControl.get()) {
            broken->TweenId = ScenePrefab;
            // Locked here; the flag is set again when the last piece breaks, or below when no
            // piece could be made.
            broken->IsCanBreak = false;
            broken->ED_OnPieces += ED_2Param<FracturedObject*, BrokenControl*>::Listener(this, &ObjectShield::OnBurst);
        }
        // At level 2 the child looked for is "@Shield_1 (single mesh)".
        if (SceneObject* mesh = QelUtils::FindGameObjectByName(model, "@" + modelName + " (single mesh)"))
            sTextMesh = QelUtils::FindComponent<Text>(mesh, "Number");
        // Remembered because OnBurst turns the counter off and RestAsNew has to restore the
        // template's state.
        if (Text* text = sTextMesh.get()) mTextMeshOn = text->gameObject().activeSelf();
    }
    if (!sTextMesh) Log::Warning("没有这shield/" + modelName + "个物体");
    for (const auto& line : Json_LineData) {
        SceneObject* go = PoolManager::Instance()->TakeAsNew("Entities/Prefabs/Object/Object_Unlock", PoolType::None,
                                                              Parent ? &Parent->transform() : nullptr);
        auto* piece = go ? go->GetComponent<ObjectUnlock>() : nullptr;
        // A piece that cannot be taken is not listed, so it is not counted and cannot keep the
        // shield locked.
        if (!piece) continue;
        piece->ShieldLevel = ShieldLevel;
        go->transform().SetLocalPosition(Vector3::zero());
        // The line is handed over before the piece's Start reads it; without one, Start would
        // treat the piece as an object with no map line.
        piece->Json_LineData = line;
        piece->ED_OnBreakieces += ED_1Param<ObjectUnlock*>::Listener(this, &ObjectShield::OnBreakiecesMinor);
        Lis_ObjectUnlock.emplace_back(piece);
    }
    ShowCount();
    // Nothing to unlock: the shield must not keep the boss safe for ever.
    if (Lis_ObjectUnlock.empty())
        if (BrokenControl* broken = sBrokenControl.get()) broken->IsCanBreak = true;
}

// The model is put right first, while LoadObject, sTextMesh and mTextMeshOn still describe it;
// only then are the fields reset. StartAgain comes before the pool gets the object, so that the
// next owner's set-up runs SuperOnStart again.
void ObjectShield::RestAsNew() {
    PoolManager* pool = PoolManager::Instance();
    gameObject().SetActive(false);
    Tween::Kill(&transform());
    if (SceneObject* model = LoadObject.get()) {
        Tween::Kill(&model->transform());
        if (Text* text = sTextMesh.get()) text->gameObject().SetActive(mTextMeshOn);  // a burst turned it off
        if (auto* broken = model->GetComponent<BrokenControl>()) {
            broken->MakeNew();
            pool->RestAsMade(model);
        } else {
            // With no BrokenControl there is nothing to make the model whole with, so it is
            // destroyed instead of pooled.
            DestroyImmediate(model);
        }
    }
    Json_LineData.clear();
    Parent = nullptr;
    ShieldLevel = -1;
    LoadObject = nullptr;
    // Only the references are dropped; the pieces hang under Parent and are not put to rest here.
    Lis_ObjectUnlock.clear();
    sBrokenControl = nullptr;
    sTextMesh = nullptr;
    mTextMeshOn = true;
    StartAgain();
    pool->RestAsMade(&gameObject());
}

void ObjectShield::ShowCount() {
    if (Text* text = sTextMesh.get()) text->SetText(std::to_string(Lis_ObjectUnlock.size()));
}

void ObjectShield::OnBurst(FracturedObject*, BrokenControl*) {
    // The counter belongs to the shield's face: it goes when the shield bursts.
    if (Text* text = sTextMesh.get()) text->gameObject().SetActive(false);
}

void ObjectShield::OnBreakiecesMinor(ObjectUnlock* objectUnlock) {
    // Dead references go too, so a piece destroyed without breaking stops counting at the next
    // break. With three listed, one of them destroyed, a break removes two and the counter shows
    // 1.
    std::erase_if(Lis_ObjectUnlock, [objectUnlock](const Ref<ObjectUnlock>& r) { return r.get() == objectUnlock || !r; });
    ShowCount();
    if (Lis_ObjectUnlock.empty())
        if (BrokenControl* broken = sBrokenControl.get()) broken->IsCanBreak = true;
}
