// Map lists (groups of five campaign maps, the Hell ladder) and the building of a map's objects
// from its map config file, golden-pig levels included. A map that cannot be played (its file
// does not read, or it builds no counted target and no pig) is logged and the next one is played.
#include "archive/Saturating.h"

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/tween/Ease.h"
#include "framework/PoolManager.h"
#include "framework/SampleSound2D.h"
#include "framework/Singleton.h"
#include "framework/TimerManager.h"
#include "framework/ZebTools.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/MapNode.h"
#include "gameplay/objects/ObjectGoldenPig.h"
#include "gameplay/objects/ObjectTargetController.h"
#include "gameplay/objects/Warhead.h"
#include "panels/HomePanel.h"
#include "panels/TouchPanel.h"

using namespace engine;

namespace {
// Slots in a campaign group. NowMapIndex runs from 0 to 4 within it, and the random draw uses a
// row's MapGroup as the slot number.
constexpr int kMapsPerGroup = 5;
// Distance and spread go together: each pig's lane lies between 18 and 24 from the camera.
constexpr float kPigDistance = 18.0f;
constexpr float kPigDistanceSpread = 6.0f;
constexpr float kPigScale = 0.8f;
constexpr float kPigTop = 0.1f;
constexpr float kPigDown = 0.6f;
constexpr int kPigFiringMs = 500;
constexpr int kPigEndMs = 2000;
// Starts only when the kPigEndMs wait has run out, so the next map is asked for 2600 ms after a
// pig level ends.
constexpr int kPigBookkeepingMs = 600;
// Frames after a build when every level object has started and registered.
constexpr int kBuildCheckFrames = 2;

// The map file's text and its plain document, kept from one map to the next: a map's build
// allocates no large buffer.
struct MapBuffers {
    std::string text;
    std::string plain;
    // Used up by a build: each line that reaches an object is moved out of here, so the entries
    // mean nothing afterwards.
    std::vector<MapConfigFile::MapNode> nodes;
    std::vector<ObjectTargetController*> resting;  // the last map's level objects, as they rest
    std::string path, summary;                     // the map file's name and the build's log line
};
// One set for the whole program, made at first use. InitOject walks the nodes in place, so nothing
// called from its loop may start another build.
MapBuffers& Buffers() {
    static MapBuffers buffers;
    return buffers;
}

// May give null; callers test the result before they use it.
TimerManager* Timers() { return Singleton<TimerManager>::Instance(); }

// Scans the table in order, so the earliest of several rows with the same index wins. Null when
// there is none.
MapTemplate* FirstRowWithIndex(int mapIndex) {
    for (MapTemplate* row : MapTemplate::Lis())
        if (row->MapIndex == mapIndex) return row;
    return nullptr;
}

// Ties a line name of the map file to the pooled prefab built for it and to how the line counts.
// InitOject ignores a line whose name is not in kKinds.
struct LevelObjectKind {
    const char* line;
    std::string path;  // made once: the pool takes it as a string for every line
    bool counted;      // reads "istarger"
    // A line of this kind with a loadlevel of 1 or more also brings one bullet when it is built.
    bool extraBullet;
};
const LevelObjectKind kKinds[] = {
    {MapConfigFile::kObstacle, "Object/Object_Obstacle", false, true},
    {MapConfigFile::kGoldTarget, "Object/Object_GoldTarget", true, true},
    {MapConfigFile::kTarget, "Object/Object_Target", true, true},
    {MapConfigFile::kBoss, "Object/Object_Boss", true, true},
    {MapConfigFile::kPitfall, "Object/Object_Pitfall", false, false},
};
}  // namespace

// Splits at each comma and keeps empty parts: "1,4" gives "1" and "4", and an empty string gives
// one empty part. InitGameStartManage depends on that, as a row without codes still reaches its
// plain build.
GameScene::Codes GameScene::SplitCodes(const std::string& codes) {
    Codes parts;
    for (size_t from = 0;;) {
        const size_t comma = codes.find(',', from);
        parts.emplace_back(codes, from, comma == std::string::npos ? std::string::npos : comma - from);
        if (comma == std::string::npos) return parts;
        from = comma + 1;
    }
}

// Hands a pooled level object its line and listens to its registration (a reused object
// already has the listener: it is removed first so it runs once).
bool GameScene::HookLevelObject(SceneObject* obj, MapConfigFile::MapNode line) {
    auto* controller = obj->GetComponent<ObjectTargetController>();
    if (!controller) {
        Log::Error(Str("GameScene: level object ", obj->name, " has no level-object component"));
        return false;
    }
    // The line is taken only once the component is known to exist; on a false return the caller's
    // line is untouched.
    controller->Json_LineData = std::move(line);
    if (auto* obstacle = dynamic_cast<ObjectObstacle*>(controller)) {
        ED_1Param<Obstacle*>::Listener l(this, &GameScene::OnIsObject);
        obstacle->ED_OnIsTarget -= l;
        obstacle->ED_OnIsTarget += l;
    } else if (auto* target = dynamic_cast<ObjectTarget*>(controller)) {
        ED_1Param<BrokenControl*>::Listener l(this, &GameScene::OnIsTarget);
        target->ED_OnIsTarget -= l;
        target->ED_OnIsTarget += l;
    } else if (auto* pitfall = dynamic_cast<ObjectPitfall*>(controller)) {
        ED_1Param<BrokenControl*>::Listener l(this, &GameScene::OnIsPitfall);
        pitfall->ED_OnBroken -= l;
        pitfall->ED_OnBroken += l;
    }
    return true;
}

// The row being played, for the two modes that have a map list. Null for other modes, an index
// outside the list or an empty slot; key is then left as it was. InitOject and CheckMapBuilt take
// null as "no map file to handle".
const MapFields* GameScene::CurrentMapRow(std::string* key) const {
    const int i = NowMapIndex;
    if (Enum_GameMode == GameMode::HellMode && i >= 0 && i < static_cast<int>(Lis_HellModeTemp.size()) && Lis_HellModeTemp[i]) {
        if (key) *key = Lis_HellModeTemp[i]->key;
        return Lis_HellModeTemp[i];
    }
    if (Enum_GameMode == GameMode::BasicMode && i >= 0 && i < kMapsPerGroup && Lis_NowMapTemp[i]) {
        if (key) *key = Lis_NowMapTemp[i]->key;
        return Lis_NowMapTemp[i];
    }
    return nullptr;
}

// Finds a group's rows by linear search and appends an empty group when it is new, so the groups
// stand in the order in which the table first names them.
std::vector<MapTemplate*>& GameScene::PoolGroup(int group) {
    for (auto& [g, rows] : Dic_MapTempPool)
        if (g == group) return rows;
    return Dic_MapTempPool.emplace_back(group, std::vector<MapTemplate*>{}).second;
}

// Refills every group, not just an empty one. The groups themselves stay and only their rows are
// cleared, so calling it again adds no duplicates.
void GameScene::InitDicMap() {
    for (auto& entry : Dic_MapTempPool) entry.second.clear();
    for (MapTemplate* row : MapTemplate::Lis())
        if (!row->IsNull) PoolGroup(row->MapGroup).push_back(row);
}

// Chooses the maps to play next, sets NowMapIndex and then starts the first through
// InitGameStartManage. Modes without a list skip straight to that start.
void GameScene::UpdateMapList() {
    switch (Enum_GameMode) {
        case GameMode::BasicMode: {
            NowMapIndex = 0;
            ClearAllLevelCount += 1;
            // Fewer than five groups means the pool has not been filled yet.
            if (Dic_MapTempPool.size() <= 4) {
                PlayerPrefs::SetInt("GA-OverAllMap", 1);  // saved with the map's load counter
                InitDicMap();
            }
            const int g = GameArchives::OverLevelGroup();
            const GameSetting* setting = GameSetting::Instance();
            Lis_NowMapTemp.fill(nullptr);
            if (setting->IsEdit) {
                for (int j = 0; j < kMapsPerGroup; ++j) Lis_NowMapTemp[j] = MapTemplate::Tem(setting->lis_Level[j]);
            } else if (g <= setting->MaxLevelAscending) {
                // Fixed order for the early groups: with five maps a group, group 2 takes the rows
                // with MapIndex 11 to 15.
                for (int i = 0; i < kMapsPerGroup; ++i) Lis_NowMapTemp[i] = FirstRowWithIndex(g * kMapsPerGroup + 1 + i);
            } else {
                // Past the ascending groups, one row is drawn at random from each pool group. A
                // drawn row leaves the pool, so it does not come back until a refill.
                for (size_t k = 0; k < Dic_MapTempPool.size(); ++k) {
                    if (Dic_MapTempPool[k].second.empty()) {
                        PlayerPrefs::SetInt("GA-OverAllMap", 1);
                        InitDicMap();
                    }
                    // Taken after the possible refill, so the rows seen here are the new ones.
                    auto& rows = Dic_MapTempPool[k].second;
                    if (rows.empty()) continue;  // a group whose rows are all IsNull
                    // The upper bound must be exclusive, since the result is used directly as an
                    // index.
                    const int pick = ZebTools::RandomRange(0, static_cast<int>(rows.size()));
                    MapTemplate* row = rows[pick];
                    rows.erase(rows.begin() + pick);
                    if (row->MapGroup >= 0 && row->MapGroup < kMapsPerGroup) Lis_NowMapTemp[row->MapGroup] = row;
                    else Log::Error(Str("GameScene: map row ", row->key, " has group ", row->MapGroup, ", not 0 to 4"));
                }
            }
            // Any slot still empty, whether from a missing index, an unknown edit key or an
            // undrawn group, gets the table's first row. With an empty table it stays null and
            // CurrentMapRow reports no map.
            for (int i = 0; i < kMapsPerGroup; ++i)
                if (!Lis_NowMapTemp[i]) {
                    Log::Error(Str("GameScene: group ", g, " has no map for slot ", i, "; the first map stands in"));
                    Lis_NowMapTemp[i] = MapTemplate::Lis().empty() ? nullptr : MapTemplate::Lis().front();
                }
            // A restart goes on where the group was left.
            if (!setting->IsEdit) NowMapIndex = std::clamp(PlayerPrefs::GetInt(kGroupPlaceKey, 0), 0, kMapsPerGroup - 1);
            break;
        }
        case GameMode::HellMode: {
            Lis_HellModeTemp.clear();
            NowMapIndex = 0;
            const std::vector<HellModeTemplate*> rows = HellModeTemplate::Lis();
            // The first list of a run keeps the table's order. The flag set below makes later
            // lists shuffled until OnClickHellPanelNo clears it.
            Lis_HellModeTemp = IsOverHellModelMap ? ZebTools::GetRandomList(rows) : rows;
            IsOverHellModelMap = true;
            break;
        }
        default: break;
    }
    InitGameStartManage();
}

// Reads the row's start codes and acts on each in turn: 1 and 2 open a banner first, 3 starts
// Bounty, and any other code, the empty one included, builds the map at once. Codes 2, 3 and 4
// mark an award level.
void GameScene::InitGameStartManage() {
    IsAwardLevel = false;
    const MapFields* row = nullptr;
    if (Enum_GameMode == GameMode::HellMode || Enum_GameMode == GameMode::BasicMode) row = CurrentMapRow(nullptr);
    else row = MapTemplate::Tem("1180");
    if (!row) {
        Log::Error(Str("GameScene: no map row for ", GameModeName(Enum_GameMode), " map ", NowMapIndex));
        return;
    }
    for (const std::string& code : SplitCodes(row->GameStartManage)) {
        if (code == "1" || code == "2") {
            // The intro banner builds the map when it ends; without one the map is built now.
            const bool boss = code == "1";
            if (!boss) IsAwardLevel = true;
            UGUIAnimationEvent* banner = OpenBanner(boss ? "@1009" : "@1011");
            if (!banner) {
                InitOject();
                continue;
            }
            banner->SetCallBackEvent("GameStartTweenEnd", ED_Void(this, &GameScene::GameStartTweenEnd));
            if (boss) bossFight = banner;
            else luckyShot = banner;
            SampleSound2D::PlayEffect(boss ? "bossStart" : "luckyStart");
        } else if (code == "3") {
            // The reference is dropped straight away, so no other code reaches the home panel
            // while it fades.
            if (HomePanel* home = sHomePanel.get()) home->FadeOutAndDestroy({}, 0.3f, Ease::Linear);
            sHomePanel = nullptr;
            IsAwardLevel = true;
            InitBountyMode();
            OpenBountyCountIn();
        } else {
            if (code == "4") IsAwardLevel = true;
            InitOject();
        }
    }
}

// Level number counted from 1 over the whole campaign: group 3 with NowMapIndex 2 gives 3 * 5 + 1
// + 2 = 18.
int GameScene::CampaignLevel() const {
    return GameArchives::OverLevelGroup() * kMapsPerGroup + 1 + NowMapIndex;
}

// A bullet counts while it still exists, is active in the scene and has not lost its effect. Spent
// or pooled bullets left in the list do not.
bool GameScene::BulletInFlight() const {
    for (const Ref<Warhead>& w : Lis_Warhead)
        if (const Warhead* bullet = w.get(); bullet && bullet->gameObject().activeInHierarchy() && !bullet->IsLoseEfficacy)
            return true;
    return false;
}

void GameScene::RestLevelObjects(SceneObject& root) {
    // With a bullet still out nothing is rested, and the old objects go down with their root in
    // InitOject.
    if (BulletInFlight()) return;
    std::vector<ObjectTargetController*>& objects = Buffers().resting;
    objects.clear();
    objects.reserve(static_cast<size_t>(root.transform().childCount()));
    // The ones built from the map's lines (Bounty's, which have none, go their own way).
    for (int i = 0; i < root.transform().childCount(); ++i)
        if (auto* object = root.transform().GetChild(i)->gameObject().GetComponent<ObjectTargetController>();
            object && object->Json_LineData.kind != MapConfigFile::MapNode::Kind::Null)
            objects.push_back(object);
    // Runs over a collected list rather than the children themselves: an object leaving the root
    // in mid-loop would shift the child indices and make the loop pass over its neighbour.
    for (ObjectTargetController* object : objects) object->RestAsNew();
    // Keeps the capacity for the next map but no pointers to objects that may soon be gone.
    objects.clear();
}

// Replaces the current map: rests and destroys the old objects, resets the map's state, reads the
// file of the current row and builds its lines, then saves the load count and schedules
// CheckMapBuilt. A failure only fills mMapUnplayable here; the skip itself waits for that check.
void GameScene::InitOject() {
    // Resting must come before the destruction, which takes everything still under the root with
    // it.
    if (Transform* old = Tran_ObjParent.get()) {
        RestLevelObjects(old->gameObject());
        DestroyImmediate(&old->gameObject());
    }
    Tran_ObjParent = nullptr;
    Lis_BrokenControl.clear();
    Lis_ObjectControl.clear();
    Lis_ObjectGoldenPig.clear();
    // A new map starts undecided; the last map's pending out-of-ammo test must not judge it.
    mIsMapLost = false;
    mIsMapBookedOut = false;
    mIsPigLevel = false;
    mMapUnplayable.clear();
    if (TimerManager* timers = Timers()) {
        // These timers belong to the last map. Left running, they could open firing early on the
        // new map or judge it before its objects have started.
        timers->ClearTimer(Handler<>(this, &GameScene::OnNoAmmo));
        timers->ClearTimer(Handler<>(this, &GameScene::OpenPigLevelFiring));
        timers->ClearTimer(Handler<>(this, &GameScene::CheckMapBuilt));
    }

    std::string rowKey;
    const MapFields* row = CurrentMapRow(&rowKey);
    static const std::string kHellFolder("HellData/MapConfig/"), kMapFolder("MapData/MapConfig/");
    const std::string& folder = Enum_GameMode == GameMode::HellMode ? kHellFolder : kMapFolder;
    int built = 0;
    if (row) {
        GameArchives::t_play_map_key = row->MapConfigName;
        BulletCount = row->BulletCount;
    }
    // Multiplies the row's own bullets only, as the extras from map lines are added later: 5
    // bullets with a multiple of 2 and one extra make 11, not 12.
    if (SkinTemp) BulletCount *= SkinTemp->BulletMultiple;
    const std::string loadKey = row ? "LoadMap-" + row->MapConfigName : "";
    // How often this map was loaded before, 0 on the first time. It decides below which lines are
    // built.
    const int n = row ? PlayerPrefs::GetInt(loadKey, 0) : 0;
    if (row) Log::Info(std::string(row->MapConfigName).append("  ").append(rowKey));

    if (Enum_GameMode != GameMode::BountyMode) {
        SceneObject* root = SceneObject::Create("ObjParent");
        Tran_ObjParent = &root->transform();
        Transform* rig = An_Parent ? &An_Parent->gameObject().transform() : nullptr;
        // The new map normally takes the pose of the camera rig. A requested reset puts it at the
        // origin once, and the flag is cleared below.
        if (isResetAnParent || !rig) {
            root->transform().SetPosition(Vector3::zero());
            root->transform().SetEulerAngles(Vector3::zero());
        } else {
            root->transform().SetPosition(rig->position());
            root->transform().SetRotation(rig->rotation());
        }
        if (rig && Tran_Ammo) Tran_Ammo->SetRotation(rig->rotation());
        isResetAnParent = false;
    }
    IsNoAmmo = false;
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsNoAmmo = false;
    TargetCount = 0;

    // Tested before the name is joined to a folder, so a name that fails is never used to open a
    // file.
    if (row && !MapConfigFile::IsPlainName(row->MapConfigName)) {
        mMapUnplayable = Str("its file name '", row->MapConfigName, "' is not a plain name");
    } else if (row) {
        MapBuffers& buffers = Buffers();
        std::string& path = buffers.path.assign(folder).append(row->MapConfigName);
        if (!MapConfigFile::LoadMapText(PlayTestFolder(), folder, row->MapConfigName, buffers.text, &path) ||
            !MapConfigFile::DecryptText(buffers.text, buffers.plain) || buffers.plain.empty()) {
            mMapUnplayable = Str("map file ", path, " is missing or does not decrypt");
        } else if (MapConfigFile::ReadNodes(buffers.plain, path, buffers.nodes)) {
            using MapConfigFile::Key;
            auto* pool = Singleton<PoolManager>::Instance();
            bool pigLevel = false;
            int pigHealth = 0;
            // Cleared for each map read, so a map without a length line asks for no pigs.
            HellModelPigCount = 0;
            for (auto& line : buffers.nodes) {
                const std::string_view name = line.Text(Key::name).value_or("");
                // Guide and length lines only set values. The pigs are built after the loop, so
                // the two may stand anywhere in the file and in either order.
                if (name == MapConfigFile::kGuide) {
                    pigLevel = line.Text(Key::guide) == "1";
                    continue;
                }
                if (name == MapConfigFile::kLength) {
                    HellModelPigCount = MapConfigFile::MemberInt(line, Key::one, 0);
                    pigHealth = MapConfigFile::MemberInt(line, Key::two, 0);
                    continue;
                }
                const LevelObjectKind* kind = nullptr;
                for (const auto& k : kKinds)
                    if (name == k.line) kind = &k;
                // Lines of unknown kinds are passed over without a log entry.
                if (!kind) continue;
                int l = 0;
                if (!line.Contains(Key::loadlevel) || !MapConfigFile::TryParseInteger(line.Text(Key::loadlevel).value_or(""), l)) {
                    Log::Error(" 没有loadlevel参数");
                    // A line without a readable loadlevel counts as 0 and is built on every load.
                    l = 0;
                }
                // Lines join as the map is replayed: loadlevel 2 is left out of the first two
                // loads (n is 0 and 1) and built from the third on.
                if (l > n) continue;
                if (kind->extraBullet && l >= 1) BulletCount += 1;
                // Must be read before the line is moved to its object below.
                const bool counted = kind->counted && MapConfigFile::MemberInt(line, Key::istarger, -1) == 1;
                const bool obstacle = name == MapConfigFile::kObstacle;  // `name` goes with the line
                // The line goes to its object whole: the document is not read again.
                if (SceneObject* obj = pool->TakeAsNew(kind->path, PoolType::Object, Tran_ObjParent.get())) {
                    if (HookLevelObject(obj, std::move(line))) ++built;
                }
                if (obstacle) ObjectCount += 1;
                // Counts lines, not objects, so it also rises when the pool gives nothing.
                // CheckMapBuilt clears what is left over, or firing would wait for targets that
                // never come.
                if (counted) TargetCount += 1;
            }
            // Comes after all lines, because BuildPigs replaces the bullet count gathered so far.
            if (pigLevel) BuildPigs(pigHealth);
        } else {
            mMapUnplayable = Str("map file ", path, " does not parse");
        }
        // Joined by hand: a string stream costs more than the rest of a small map's bookkeeping.
        Log::Info(buffers.summary.assign("GameScene: map ")
                      .append(path)
                      .append(" built ")
                      .append(std::to_string(built))
                      .append(" objects, ")
                      .append(std::to_string(TargetCount))
                      .append(" counted targets, ")
                      .append(std::to_string(Lis_ObjectGoldenPig.size()))
                      .append(" pigs, ")
                      .append(std::to_string(BulletCount))
                      .append(" bullets"));
    }
    if (row) {
        // An unplayable map is counted as loaded too. The addition saturates, so a huge count
        // stays at its limit instead of turning negative and hiding the later lines.
        PlayerPrefs::SetInt(loadKey, SaturatingAdd(n, 1));
        PlayerPrefs::Save();
        // Whether the map can be played shows once its objects have started.
        if (TimerManager* timers = Timers()) timers->DoFrameOnce(kBuildCheckFrames, Handler<>(this, &GameScene::CheckMapBuilt));
    }
    if (Animator* rigAnim = An_Parent.get()) rigAnim->Play("camera_gun_up");
}

// Picks a fresh random depth on each call, so the pigs of one level move in lanes at different
// distances.
std::array<Vector3, 4> GameScene::PigLane(const Camera& cam) {
    return ZebTools::GetScreenCorners(cam, kPigDistance + ZebTools::RandomBetween(0.0f, kPigDistanceSpread), kPigScale, kPigTop,
                                      kPigDown);
}

// Makes HellModelPigCount pigs with the given health and lists the ones that succeeded. Firing
// opens by timer, through OpenPigLevelFiring.
void GameScene::BuildPigs(int health) {
    mIsPigLevel = true;
    auto* pool = Singleton<PoolManager>::Instance();
    const GameSetting* setting = GameSetting::Instance();
    Camera* cam = Camera::main();
    for (int i = 0; i < HellModelPigCount; ++i) {
        SceneObject* obj = pool->CreatePool("Object/Object_Pig", PoolType::Object, Tran_ObjParent.get());
        auto* pig = obj ? obj->GetComponent<ObjectGoldenPig>() : nullptr;
        if (!pig) {
            Log::Error("GameScene: golden pig \"Object/Object_Pig\" is missing or has no ObjectGoldenPig");
            continue;
        }
        const ED_Void::Listener onDie(this, &GameScene::OnHellModelPigDie);
        // A pooled pig may still hold this listener from an earlier level; attached twice, it
        // would take one death for two.
        pig->ED_OnPigDie -= onDie;
        pig->ED_OnPigDie += onDie;
        // Without a main camera the pig keeps the corners it already had.
        if (cam) pig->ScreenCorners = PigLane(*cam);
        pig->Health = health;
        pig->HitGold = setting->HellModelPigGold;
        pig->DieGold = setting->HellModelPigDie;
        Lis_ObjectGoldenPig.emplace_back(pig);
    }
    // Pigs that could not be made are not waited for.
    HellModelPigCount = static_cast<int>(Lis_ObjectGoldenPig.size());
    BulletCount = -1;
    if (TimerManager* timers = Timers()) timers->DoOnce(kPigFiringMs, Handler<>(this, &GameScene::OpenPigLevelFiring));
}

void GameScene::OpenPigLevelFiring() {
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsLevelEnd = false;
}

void GameScene::OnHellModelPigDie() {
    HellModelPigCount -= 1;
    if (HellModelPigCount <= 0) EndPigLevel();
}

// Ends a pig level once, whether by the last death or because no pig was made. IsMapEnd is set
// first, so a further call returns at the top.
void GameScene::EndPigLevel() {
    if (IsMapEnd || !mIsPigLevel) return;
    IsMapEnd = true;
    // The bookkeeping clears god mode's end timer, so god mode would outlast the level.
    if (IsGod) ExitGod();
    if (TouchPanel* touch = sTouchPanel.get()) {
        touch->IsLevelEnd = true;
        touch->ResetSights();
    }
    // The timer holds a reference it can test, not a bare pointer, as the scene may be gone when
    // the wait is over.
    Ref<GameScene> self(this);
    if (TimerManager* timers = Timers())
        timers->DoOnce(kPigEndMs, Handler<>([self] {
            if (GameScene* s = self.get())
                if (TimerManager* t = Timers()) t->DoOnce(kPigBookkeepingMs, Handler<>(s, &GameScene::LoadNextMapTemp));
        }));
}

// Judges the map two frames after its build, when registrations are in. A reason already noted by
// InitOject skips the map; otherwise a pig level or at least one registered target lets it stand.
void GameScene::CheckMapBuilt() {
    if (!CurrentMapRow(nullptr)) return;
    if (mMapUnplayable.empty()) {
        if (mIsPigLevel) {
            // A playable map ends the run of failures, so SkipMap's limit counts only maps that
            // fail one after another.
            mSkippedMaps = 0;
            // A pig level without pigs has nothing to wait for.
            if (HellModelPigCount <= 0) {
                Log::Error("GameScene: a golden-pig level without pigs; it ends at once");
                EndPigLevel();
            }
            return;
        }
        // Registered targets are enough to play, even if others of the map are missing.
        if (!Lis_BrokenControl.empty()) {
            mSkippedMaps = 0;
            if (TargetCount > 0) {
                // Lines that asked to be counted but never registered (their model did not load).
                Log::Error(Str("GameScene: ", TargetCount, " counted targets of the map never registered; firing opens without them"));
                TargetCount = 0;
                if (TouchPanel* touch = sTouchPanel.get()) touch->IsLevelEnd = false;
            }
            return;
        }
        mMapUnplayable = "it builds no counted target and no golden pig";
    }
    SkipMap(mMapUnplayable);
}

// Moves past the current map and loads what follows. The reason may be mMapUnplayable itself,
// which the next InitOject clears, so it has to be read before LoadUI.
void GameScene::SkipMap(const std::string& reason) {
    std::string key;
    CurrentMapRow(&key);
    Log::Error(Str("GameScene: map row ", key, " cannot be played (", reason, "); the next map is played instead"));
    // Every map broken (missing data, say) must end the search, not loop for ever.
    if (++mSkippedMaps > static_cast<int>(MapTemplate::Lis().size() + HellModeTemplate::Lis().size())) {
        Log::Error("GameScene: no map of the list can be played; the game waits");
        return;
    }
    NowMapIndex += 1;
    if (Enum_GameMode == GameMode::BasicMode) {
        // The broken map counts as passed: progress stays in step with the board.
        const bool groupDone = NowMapIndex >= kMapsPerGroup;
        if (groupDone) GameArchives::AddOverLevelGroup();
        PlayerPrefs::SetInt(kGroupPlaceKey, groupDone ? 0 : NowMapIndex);
        GameArchives::AddLevelIndex();
        LoadUI(!groupDone, false, GameMode::BasicMode);
    } else if (Enum_GameMode == GameMode::HellMode) {
        // False once the ladder is used up, the same call OnEndHellModelAllLevel makes.
        LoadUI(NowMapIndex < static_cast<int>(Lis_HellModeTemp.size()), false, GameMode::HellMode);
    }
}
