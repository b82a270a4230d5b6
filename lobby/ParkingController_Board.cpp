// The lobby's board: making guns and gift boxes on places, the gift boxes that arrive by
// themselves, the queue of items waiting for an empty place, and the save document that keeps
// all three between runs.
#include "archive/CurrencyController.h"
#include "archive/LargeNumberController.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/Analytics.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/tween/TweenRoom.h"
#include "engine/ui/RectTransform.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/Sound2D.h"
#include "framework/TimerManager.h"
#include "framework/UGUIAtlas.h"
#include "framework/ZebTools.h"
#include "framework/tables/SkinTemplate.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingGiftBox.h"
#include "lobby/ParkingGuideManager.h"
#include "lobby/ParkingManager.h"
#include "lobby/ParkingPlace.h"
#include "lobby/ParkingPlane.h"
#include "lobby/ParkingPlayerPrefs.h"

using namespace engine;
using Parking::ParkingPlayerPrefs;

namespace {
constexpr float kCacheDrain = 0.5f;  // seconds between two looks for a free place for the queue
constexpr int kBoardBoxLook = 1;
// A random gift box holds a gun 10 to 12 levels below the highest reached.
constexpr int kGiftBelowFrom = 10;
constexpr int kGiftBelowTo = 12;
constexpr size_t kFirstUseEvents = 16;

// A new T from the template under the parent.
template <typename T>
T* Build(const char* prefab, SceneObject* parent) {
    SceneObject* obj = QelUtils::Instantiate(prefab, parent);
    if (!obj) return nullptr;
    obj->SetActive(true);
    T* item = obj->GetComponent<T>();
    return item ? item : obj->AddComponent<T>();
}

// A kept spare of type T, else a new one, anchored on its place.
template <typename T>
T* MakeOn(std::vector<Ref<T>>& spares, const char* prefab, ParkingPlace* place) {
    T* item = nullptr;
    while (!item && !spares.empty()) {
        item = spares.back().get();
        spares.pop_back();
    }
    if (item) item->gameObject().SetParent(&place->gameObject(), false);
    else item = Build<T>(prefab, &place->gameObject());
    if (!item) return nullptr;
    if (RectTransform* rt = item->rectTransform.get()) rt->SetAnchoredPosition(Vector2::zero());
    return item;
}

template <typename T>
void Keep(std::vector<Ref<T>>& spares, T* item, SceneObject* holder) {
    item->Rewind();
    if (!holder) {
        Destroy(&item->gameObject());
        return;
    }
    item->gameObject().SetParent(holder, false);
    spares.emplace_back(item);
}
}  // namespace

// A spare stands once on each empty open place, so the place has room for what comes to it.
void ParkingController::MakeRoomOnPlaces() {
    const ParkingManager* board = parkingManager.get();
    SceneObject* holder = mSpares.get();
    SceneObject* spare = !mSpareBoxes.empty() && mSpareBoxes.back() ? &mSpareBoxes.back()->gameObject() : nullptr;
    if (!board || !holder || !spare) return;
    for (const Ref<ParkingPlace>& place : board->places)
        if (ParkingPlace* p = place.get(); p && p->IsEmpty() && p->gameObject().activeInHierarchy()) {
            spare->SetParent(&p->gameObject(), false);
            spare->SetParent(holder, false);
        }
}

void ParkingController::Retire(ParkingPlane* gun) { Keep(mSpareGuns, gun, mSpares.get()); }
void ParkingController::Retire(ParkingGiftBox* box) { Keep(mSpareBoxes, box, mSpares.get()); }

// Made at the lobby's start, so the board never builds in play: with as many guns, and as many
// boxes, as the board has places (on it or spare), an empty place always finds a spare. The
// board's sounds are loaded with them.
void ParkingController::WarmSpares() {
    int guns = static_cast<int>(mSpareGuns.size()), boxes = static_cast<int>(mSpareBoxes.size());
    if (const ParkingManager* board = parkingManager.get())
        for (const Ref<ParkingPlace>& place : board->places)
            if (const ParkingPlace* p = place.get()) {
                guns += p->GetPlane() ? 1 : 0;
                boxes += p->GetBox() ? 1 : 0;
            }
    // A gun is given a row once, so it has room for its income call.
    SceneObject* root = &gameObject();
    SkinTemplate* row = Dic_SkinTemplate.empty() ? nullptr : Dic_SkinTemplate.begin()->second;
    for (; guns < ParkingManager::kMaxPlaces; ++guns)
        if (auto* gun = Build<ParkingPlane>(kPlanePrefab, root)) {
            gun->SetPlaneSkinTemplate(row);
            Retire(gun);
        }
    for (; boxes < ParkingManager::kMaxPlaces; ++boxes)
        if (auto* box = Build<ParkingGiftBox>(kBoxPrefab, root)) Retire(box);
    MakeRoomOnPlaces();
    // The places a lobby level opens later have the same room from now.
    SceneObject* spare = !mSpareBoxes.empty() && mSpareBoxes.back() ? &mSpareBoxes.back()->gameObject() : nullptr;
    if (const ParkingManager* board = parkingManager.get(); board && spare && mSpares)
        for (SceneObject* place : board->AllPlaceObjects()) {
            spare->SetParent(place, false);
            spare->SetParent(mSpares.get(), false);
        }
    mSavedBoard.listPlanes.reserve(ParkingManager::kMaxPlaces);
    mSavedBoard.listBoxes.reserve(ParkingManager::kMaxPlaces);
    mSavedBoardText.reserve(kBoardTextRoom);
    // A box's opening and each merge wait on a timer.
    Singleton<TimerManager>::Instance()->Reserve(kTimerRoom);
    ReserveTweens(kTweenRoom);
    for (const char* sound : {"Open", "Merging", "Merge", "Move", "Delete"}) SampleSound2D::Preload(sound);
    Sound2D::ReserveEffectSources(kEffectSources);
    // The dialogs' animations, read now: a dialog's first opening reads none.
    gameObject().ForEachInChildren<Animator>([](Animator* a) {
        if (!a->controllerPath().empty()) AnimatorController::Load(a->controllerPath());
    }, true);
    // The dialogs the board opens by itself (a merge's level and new gun, a box's free upgrade)
    // are woken now and hidden again before any frame shows them: their first opening sets
    // nothing up.
    for (const Ref<SceneObject>* dialog : {&levelBonus, &newWeapon, &freeLevelUp})
        if (SceneObject* d = dialog->get(); d && !d->activeSelf()) {
            d->SetActive(true);
            d->SetActive(false);
            d->ForEachInChildren<Animator>([](Animator* a) { a->MakeRoomForEvents(); }, true);
        }
    // The pictures of every gun and of the board's gift box, looked up once.
    for (const auto& [level, gun] : Dic_SkinTemplate) UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, gun->SkinIcon);
    UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, ParkingGiftBox::LookSprite(kBoardBoxLook));
    mBuyCandidates.reserve(SkinTemplate::Rows().size());
    ParkingPlayerPrefs::MakeShopTimesKeys(Dic_SkinTemplate.empty() ? 0 : Dic_SkinTemplate.rbegin()->first);
    LargeNumberController::ToScientificCountForFloat(0, mPurchasePrice);
    CurrencyController::MakeRoom();
    PlayerPrefs::KeepRoomForText(SaveObject::kStoreKey, kBoardTextRoom);
    // The once-ever events of the lobby's first merges, gifts and guns.
    Analytics::KeepRoom(kFirstUseEvents);
    // The queued dialogs and the hints wait in routines.
    ReserveRoutineFrames(kRoutineRoom);
    ReserveRoutines(kRoutineRoom);
    if (ParkingGuideManager* guide = parkingGuideManager.get()) guide->ReserveRoutines(kRoutineRoom);
}

SkinTemplate* ParkingController::RowOfLevel(int level) const {
    auto it = Dic_SkinTemplate.find(level);
    return it == Dic_SkinTemplate.end() ? nullptr : it->second;
}

SkinTemplate* ParkingController::RowToSpawn(int level, const ParkingPlace* place, const char* what) const {
    SkinTemplate* row = RowOfLevel(level);
    if (!row || !place)
        Log::Error(Str("ParkingController: no ", what, " of level ", level, row ? " without a place" : " in the gun table"));
    return place ? row : nullptr;
}

ParkingPlane* ParkingController::SpawnAPlane(int level, ParkingPlace* place, bool scaleUp, bool israndom) {
    SkinTemplate* row = RowToSpawn(level, place, "gun");
    if (!row) return nullptr;
    auto* plane = MakeOn(mSpareGuns, kPlanePrefab, place);
    if (!plane) return nullptr;
    plane->isRandomTime = israndom;
    plane->SetPlaneSkinTemplate(row);
    plane->parkPlace = place;
    place->SetParkingPlane(plane);
    if (scaleUp)
        if (Animator* a = plane->an_Animator.get()) a->Play("MergeDone");
    UpdateEarningsSpeed();
    return plane;
}

ParkingGiftBox* ParkingController::SpawnABox(int level, ParkingPlace* place) {
    SkinTemplate* row = RowToSpawn(level, place, "gift box");
    if (!row) return nullptr;
    auto* box = MakeOn(mSpareBoxes, kBoxPrefab, place);
    if (!box) return nullptr;
    box->SetPlaneTempData(row, kBoardBoxLook);
    box->parkPlace = place;
    place->SetParkingGiftBox(box);
    return box;
}

ParkingPlane* ParkingController::PlaneLevelUp(int level, ParkingPlane* plane, bool scaleUp) {
    SkinTemplate* row = RowOfLevel(level);
    if (!row) {
        Log::Error(Str("ParkingController: no gun of level ", level, " to merge into"));
        return plane;
    }
    plane->SetPlaneSkinTemplate(row);
    if (RectTransform* rt = plane->rectTransform.get()) rt->SetAnchoredPosition(Vector2::zero());
    if (scaleUp)
        if (Animator* a = plane->an_Animator.get()) a->Play("MergeDone");
    UpdateEarningsSpeed();
    return plane;
}

int ParkingController::GiftBoxLevel(int highest, int below) {
    const int level = highest - below;
    return level < 2 ? 1 : level;
}

int ParkingController::DrawGiftBoxLevel() {
    return GiftBoxLevel(ParkingPlayerPrefs::GetUnlockedPlaneLevel(), ZebTools::RandomRange(kGiftBelowFrom, kGiftBelowTo + 1));
}

void ParkingController::TimingGiveBox() {
    const int millis = static_cast<int>(ZebTools::RandomBetween(GiftTimeRandom.x, GiftTimeRandom.y) * 1000.0f);
    Singleton<TimerManager>::Instance()->DoOnce(millis, Handler<>(this, &ParkingController::UpdateGiveBox));
}

// Runs for good, also while the lobby is hidden; a full board skips its turn (nothing queues).
void ParkingController::UpdateGiveBox() {
    ParkingManager* board = parkingManager.get();
    ParkingPlace* place = board ? board->GetEmptyPlace() : nullptr;
    if (ParkingPlayerPrefs::IsGuideDone() && place && SpawnABox(DrawGiftBoxLevel(), place)) SaveGame();
    TimingGiveBox();
}

void ParkingController::SpawnOn(ParkingPlace* place, int level, int type) {
    if (type == CacheObject::kGun) SpawnAPlane(level, place, false, false);
    else if (type == CacheObject::kBox) SpawnABox(level, place);
    else Log::Warning(Str("ParkingController: a queued item of type ", type, " is dropped"));
}

void ParkingController::CacheAndSpawnNewPlane(int level, int count, bool hasBox) {
    ParkingManager* board = parkingManager.get();
    const int type = hasBox ? CacheObject::kBox : CacheObject::kGun;
    for (int i = 0; i < count; ++i) {
        if (ParkingPlace* place = board ? board->GetEmptyPlace() : nullptr) {
            SpawnOn(place, level, type);
        } else {
            Lis_CacheObject.push_back({level, type});
            EnsureCacheDrain();
        }
    }
    SaveGame();
}

void ParkingController::EnsureCacheDrain() {
    if (!IsInvoking("UpdateCacheObject")) InvokeRepeating("UpdateCacheObject", kCacheDrain, kCacheDrain);
}

void ParkingController::UpdateCacheObject() {
    if (Lis_CacheObject.empty()) {
        CancelInvoke("UpdateCacheObject");
        return;
    }
    ParkingManager* board = parkingManager.get();
    bool placed = false;
    while (!Lis_CacheObject.empty()) {
        ParkingPlace* place = board ? board->GetEmptyPlace() : nullptr;
        if (!place) break;
        const CacheObject item = Lis_CacheObject.front();
        Lis_CacheObject.erase(Lis_CacheObject.begin());
        SpawnOn(place, item.level, item.type);
        placed = true;
    }
    if (placed) SaveGame();
}

// ---- the save document -----------------------------------------------------------------------

SaveObject ParkingController::BuildSaveObject() const {
    SaveObject save;
    FillSaveObject(save);
    return save;
}

void ParkingController::FillSaveObject(SaveObject& save) const {
    save.listPlanes.clear();
    save.listBoxes.clear();
    if (const ParkingManager* board = parkingManager.get()) {
        for (const Ref<ParkingPlace>& p : board->places) {
            const ParkingPlace* place = p.get();
            if (!place) continue;
            if (const ParkingPlane* gun = place->GetPlane()) save.listPlanes.push_back({gun->SavedLevel(), place->PlaceIndex});
            else if (const ParkingGiftBox* box = place->GetBox()) save.listBoxes.push_back({box->Level(), place->PlaceIndex});
        }
    }
    save.listCaches = Lis_CacheObject;
}

// The document and its text are kept between saves, so a save in play reuses their room.
void ParkingController::WriteBoard() {
    FillSaveObject(mSavedBoard);
    mSavedBoard.WriteJson(mSavedBoardText);
    CPlayerPrefs::SetString(SaveObject::kStoreKey, mSavedBoardText);
}

void ParkingController::SaveGame() {
    WriteBoard();
    CPlayerPrefs::Save();
}

void ParkingController::LoadGame() {
    const std::string text = CPlayerPrefs::GetString(SaveObject::kStoreKey, SaveObject::kEmpty);
    int skipped = 0;
    std::string why;
    std::optional<SaveObject> save = SaveObject::Parse(text, &skipped, &why);
    if (!save) {
        // Kept under a key of its own (written with the next save), so the board written over
        // it never loses what another version may still read.
        const std::string aside =
            Str(SaveObject::kStoreKey, SaveObject::kRefusedSuffix, static_cast<long long>(ZebTools::GetCurrentTime()));
        CPlayerPrefs::SetString(aside, text);
        Log::Error(Str("ParkingController: \"", SaveObject::kStoreKey, "\" is not a board (", why, "); kept as \"",
                       aside, "\" and the board starts empty: ", text.substr(0, 120)));
        return;
    }
    if (skipped > 0)
        Log::Warning(Str("ParkingController: ", skipped, " entries of \"", SaveObject::kStoreKey, "\" are not records"));
    ParkingManager* board = parkingManager.get();
    if (!board) return;
    // Guns and boxes saved on places that are not open (a lost place count) wait in the queue
    // for a free place instead of being dropped.
    std::vector<CacheObject> homeless;
    auto known = [&](int level) {
        if (RowOfLevel(level)) return true;
        Log::Warning(Str("ParkingController: the saved board has a gun of level ", level, ", not in the gun table"));
        return false;
    };
    for (const PlaneObject& e : save->listPlanes) {
        if (!known(e.level)) continue;
        ParkingPlace* place = board->GetPlace(e.parkingIndex);
        if (place && place->IsEmpty()) SpawnAPlane(e.level, place, false, true);
        else homeless.push_back({e.level, CacheObject::kGun});
    }
    for (const BoxObject& e : save->listBoxes) {
        if (!known(e.level)) continue;
        ParkingPlace* place = board->GetPlace(e.parkingIndex);
        ParkingGiftBox* box = place && place->IsEmpty() ? SpawnABox(e.level, place) : nullptr;
        if (box) box->StartAutoOpen(false);
        else homeless.push_back({e.level, CacheObject::kBox});
    }
    Log::Info(Str("ParkingController: board loaded, ", save->listPlanes.size(), " guns, ", save->listBoxes.size(),
                  " boxes, ", save->listCaches.size(), " waiting"));
    if (!homeless.empty())
        Log::Warning(Str("ParkingController: ", homeless.size(), " saved items had no open place and wait for one"));
    homeless.insert(homeless.end(), save->listCaches.begin(), save->listCaches.end());
    for (const CacheObject& e : homeless) {
        if (e.type != CacheObject::kGun && e.type != CacheObject::kBox) {
            Log::Warning(Str("ParkingController: a queued item of type ", e.type, " is dropped"));
            continue;
        }
        if (!known(e.level)) continue;
        if (ParkingPlace* place = board->GetEmptyPlace()) {
            SpawnOn(place, e.level, e.type);
        } else {
            Lis_CacheObject.push_back(e);
            EnsureCacheDrain();
        }
    }
}
