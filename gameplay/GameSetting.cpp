/*
 * Fills one shared settings object from a JSON document and answers the questions play asks of it.
 * Instance loads the asset on first use and hands it to FromJson, which lays each field that is
 * present and well formed over the struct's defaults by way of Reader. Both ways out of FromJson
 * pass through MakeSafe, which pads lists and orders ranges, so the lookups at the end can index
 * without checking again. The object stays in place until Unload drops it, and the next Instance
 * call reads the asset afresh.
 */
#include "gameplay/GameSetting.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "panels/TouchPanel.h"

using namespace engine;
using nlohmann::json;

// The aiming layer steers the camera by these two.
static const bool kSteersTheAim = (TouchPanel::SteeringTuning = [] {
    // Fetched at each call instead of captured, so setting up this static loads no asset, and
    // values read again after Unload are picked up.
    const GameSetting& setting = *GameSetting::Instance();
    return TouchPanel::Steering{setting.CamareMaxAngle, setting.CamareSmoothFactor};
}, true);

namespace {
// Sole owner of the shared settings. It is null before the first Instance call and again after
// Unload.
std::unique_ptr<GameSetting> gInstance;

// Reads one member over its default; a member of the wrong shape keeps the default, logged.
class Reader {
public:
    // Keeps a reference to obj, not a copy, so the JSON must outlive the reader. The origin only
    // serves to begin the log lines.
    Reader(const json& obj, std::string origin) : mObj(obj), mOrigin(std::move(origin)) {}

    void operator()(const char* key, bool& out) { Read(key, out, [](const json& v, bool& o) { return v.is_boolean() ? (o = v.get<bool>(), true) : false; }); }
    void operator()(const char* key, int& out) {
        // A number written with a fraction part, such as 60.0, is not an integer to the JSON
        // library, so it is refused and the default stays. The float overload takes both 60 and
        // 60.0.
        Read(key, out, [](const json& v, int& o) { return v.is_number_integer() ? (o = v.get<int>(), true) : false; });
    }
    void operator()(const char* key, float& out) {
        Read(key, out, [](const json& v, float& o) { return v.is_number() ? (o = v.get<float>(), true) : false; });
    }
    void operator()(const char* key, std::string& out) {
        Read(key, out, [](const json& v, std::string& o) { return v.is_string() ? (o = v.get<std::string>(), true) : false; });
    }
    void operator()(const char* key, Vector2& out) {
        // Vectors are written as plain arrays of exactly two numbers; [3] or [3, 6, 9] keeps the
        // default.
        Read(key, out, [](const json& v, Vector2& o) { return Floats(v, 2) ? (o = Vector2(v[0], v[1]), true) : false; });
    }
    void operator()(const char* key, Vector3& out) {
        Read(key, out, [](const json& v, Vector3& o) { return Floats(v, 3) ? (o = Vector3(v[0], v[1], v[2]), true) : false; });
    }
    void operator()(const char* key, Color& out) {
        Read(key, out, [](const json& v, Color& o) { return ColorOf(v, o); });
    }
    void operator()(const char* key, std::vector<Color>& out) {
        Read(key, out, [](const json& v, std::vector<Color>& o) {
            if (!v.is_array()) return false;
            // Gathered aside and all or nothing: one malformed colour rejects the whole list, as
            // skipping it would shift the later colours to the wrong index.
            std::vector<Color> colours;
            for (auto& c : v) {
                Color col;
                if (!ColorOf(c, col)) return false;
                colours.push_back(col);
            }
            o = std::move(colours);
            return true;
        });
    }
    // Reads an array of objects, calling each to fill one item at a time. The array replaces the
    // default list and is not merged with it. Unlike the colour list, a bad element does not
    // reject the rest: [{...}, 5, {...}] gives three items, the middle one with its defaults, so
    // positions still match the document.
    template <typename T, typename Each>
    void List(const char* key, std::vector<T>& out, Each each) {
        Read(key, out, [&](const json& v, std::vector<T>& o) {
            if (!v.is_array()) return false;
            o.clear();
            for (size_t i = 0; i < v.size(); ++i) {
                T item;
                if (v[i].is_object()) {
                    // The inner reader's origin grows with the nesting, so a warning deep in a
                    // Bounty step names its place, as in "GameSetting BountyModeLevelInfos[1]
                    // BountyModeInfos[0]".
                    Reader inner(v[i], mOrigin + " " + key + "[" + std::to_string(i) + "]");
                    each(inner, item);
                } else {
                    Log::Warning(Str(mOrigin, ": ", key, "[", i, "] is not an object; defaults used"));
                }
                o.push_back(std::move(item));
            }
            return true;
        });
    }

private:
    static bool Floats(const json& v, size_t n) {
        if (!v.is_array() || v.size() != n) return false;
        return std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); });
    }
    // Takes three or four numbers; with three, alpha is 1, so the colour is opaque.
    static bool ColorOf(const json& v, Color& o) {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4) || !Floats(v, v.size())) return false;
        o = Color(v[0], v[1], v[2], v.size() == 4 ? v[3].get<float>() : 1.0f);
        return true;
    }
    template <typename T, typename F>
    void Read(const char* key, T& out, F&& parse) {
        auto it = mObj.find(key);
        // A missing or null member is a normal way to ask for the default, so it is not logged.
        if (it == mObj.end() || it->is_null()) return;
        // Parsing works on a copy, so a parse that fails halfway leaves the caller's value as it
        // was.
        T parsed = out;
        if (parse(*it, parsed)) out = std::move(parsed);
        else Log::Warning(Str(mOrigin, ": '", key, "' has the wrong form (", it->dump(), "); default kept"));
    }

    const json& mObj;
    std::string mOrigin;
};

// Passed to List as its item callback. The step arrives freshly constructed, so members left out
// keep the struct's defaults, not those of the step before.
void ReadStep(Reader& r, GameSetting::BountyModeInfo& s) {
    r("MaxScore", s.MaxScore);
    r("TargetbCount", s.TargetbCount);
    r("TargetProb", s.TargetProb);
    r("BossProb", s.BossProb);
    r("GoldProb", s.GoldProb);
    r("PitfallProb", s.PitfallProb);
    r("TargetSpeed", s.TargetSpeed);
}

void ReadLevel(Reader& r, GameSetting::BountyModeLevelInfo& l) {
    r.List("BountyModeInfos", l.BountyModeInfos, ReadStep);
    r("pigCount", l.pigCount);
    r("AllScore", l.AllScore);
}

void ReadGrade(Reader& r, GameSetting::FocoEnergiaInfo& g) {
    r("HitBoss", g.HitBoss);
    r("HitObstacle", g.HitObstacle);
}

// A low..high range read the wrong way round would draw nothing sensible.
void OrderRange(Vector2& v, const std::string& origin, const char* name) {
    // Equal ends are a valid range of one value. An (8, 5) pair becomes (5, 8).
    if (v.x <= v.y) return;
    Log::Warning(Str(origin, ": ", name, " has its low end above its high end; swapped"));
    std::swap(v.x, v.y);
}
}  // namespace

// Builds an independent object and does not touch the shared one; the caller owns the result. It
// never returns null: a document that is not an object still yields usable defaults.
std::unique_ptr<GameSetting> GameSetting::FromJson(const json& doc, const std::string& origin) {
    auto s = std::make_unique<GameSetting>();
    if (!doc.is_object()) {
        Log::Error(Str(origin, ": not a JSON object; defaults used"));
        s->MakeSafe(origin);
        return s;
    }
    Reader r(doc, origin);
    r("IsOpenParkingDefault", s->IsOpenParkingDefault);
    r("IsEdit", s->IsEdit);
    // The target array has a fixed size of five, so extra entries are ignored. An entry that is
    // not a string is passed over without a log line and leaves its slot unchanged.
    if (auto it = doc.find("lis_Level"); it != doc.end() && it->is_array())
        for (size_t i = 0; i < s->lis_Level.size() && i < it->size(); ++i)
            if ((*it)[i].is_string()) s->lis_Level[i] = (*it)[i].get<std::string>();
    r("MaxLevelAscending", s->MaxLevelAscending);
    r("CameraMoveSpeed", s->CameraMoveSpeed);
    r("CameraPos_Start", s->CameraPos_Start);
    r("WeaponPos_Start", s->WeaponPos_Start);
    r("BulletTimeScale", s->BulletTimeScale);
    r("SpeedTimeScale", s->SpeedTimeScale);
    r("Speed", s->Speed);
    r("One_Ring", s->One_Ring);
    r("Two_Ring", s->Two_Ring);
    r("Three_Ring", s->Three_Ring);
    r("Four_Ring", s->Four_Ring);
    r("CamareMaxAngle", s->CamareMaxAngle);
    r("CamareSmoothFactor", s->CamareSmoothFactor);
    r("CamareMaxfieldOfView", s->CamareMaxfieldOfView);
    r("CamareToMaxTime", s->CamareToMaxTime);
    r.List("FocoEnergiaInfos", s->FocoEnergiaInfos, ReadGrade);
    r("Boss_Gold_One_Ring", s->Boss_Gold_One_Ring);
    r("Boss_Gold_Two_Ring", s->Boss_Gold_Two_Ring);
    r("Boss_Gold_Three_Ring", s->Boss_Gold_Three_Ring);
    r("Boss_Gold_Four_Ring", s->Boss_Gold_Four_Ring);
    r("Gold_Gold_One_Ring", s->Gold_Gold_One_Ring);
    r("Gold_Gold_Two_Ring", s->Gold_Gold_Two_Ring);
    r("Gold_Gold_Three_Ring", s->Gold_Gold_Three_Ring);
    r("Gold_Gold_Four_Ring", s->Gold_Gold_Four_Ring);
    r("Target_Gold_One_Ring", s->Target_Gold_One_Ring);
    r("Target_Gold_Two_Ring", s->Target_Gold_Two_Ring);
    r("Target_Gold_Three_Ring", s->Target_Gold_Three_Ring);
    r("Target_Gold_Four_Ring", s->Target_Gold_Four_Ring);
    r("MapCount", s->MapCount);
    r("Map_0_Unlock", s->Map_0_Unlock);
    r("Map_1_Unlock", s->Map_1_Unlock);
    r("Map_2_Unlock", s->Map_2_Unlock);
    r("Map_3_Unlock", s->Map_3_Unlock);
    r("FogColor", s->FogColor);
    r("LightColor", s->LightColor);
    r("BackGroudColor", s->BackGroudColor);
    r.List("BountyModeLevelInfos", s->BountyModeLevelInfos, ReadLevel);
    r("MaxTargetbIndex", s->MaxTargetbIndex);
    r("Boss_Score_One_Ring", s->Boss_Score_One_Ring);
    r("Boss_Score_Two_Ring", s->Boss_Score_Two_Ring);
    r("Boss_Score_Three_Ring", s->Boss_Score_Three_Ring);
    r("Boss_Score_Four_Ring", s->Boss_Score_Four_Ring);
    r("Gold_Score_One_Ring", s->Gold_Score_One_Ring);
    r("Gold_Score_Two_Ring", s->Gold_Score_Two_Ring);
    r("Gold_Score_Three_Ring", s->Gold_Score_Three_Ring);
    r("Gold_Score_Four_Ring", s->Gold_Score_Four_Ring);
    r("Target_Score_One_Ring", s->Target_Score_One_Ring);
    r("Target_Score_Two_Ring", s->Target_Score_Two_Ring);
    r("Target_Score_Three_Ring", s->Target_Score_Three_Ring);
    r("Target_Score_Four_Ring", s->Target_Score_Four_Ring);
    r("pigCount", s->pigCount);
    r("pigHp", s->pigHp);
    r("pigGold", s->pigGold);
    r("pigDie", s->pigDie);
    r("PigModelFogColor", s->PigModelFogColor);
    r("PigModelLightColor", s->PigModelLightColor);
    r("PigModelBackGroudColor", s->PigModelBackGroudColor);
    r("TargetRegion", s->TargetRegion);
    r("AllPigTime", s->AllPigTime);
    r("TryPlayPigModel", s->TryPlayPigModel);
    r("TryPlayPigModelInterval", s->TryPlayPigModelInterval);
    r("TryPlayPigModelProbability", s->TryPlayPigModelProbability);
    r("HellModelPigGold", s->HellModelPigGold);
    r("HellModelPigDie", s->HellModelPigDie);
    // Must come after the last read, since it judges the values as they finally stand.
    s->MakeSafe(origin);
    return s;
}

// Restores what the index-based readers rely on. It is needed for plain defaults too: MapCount
// starts at 0 and the lists start empty, so an empty document is raised and padded here.
void GameSetting::MakeSafe(const std::string& origin) {
    if (MapCount < kMinMapCount) {
        Log::Warning(Str(origin, ": MapCount ", MapCount, " is below ", kMinMapCount, "; ", kMinMapCount, " used"));
        MapCount = kMinMapCount;
    }
    if (FocoEnergiaInfos.size() < kGrades) {
        Log::Warning(Str(origin, ": FocoEnergiaInfos has ", FocoEnergiaInfos.size(), " of ", kGrades,
                         " charge grades; the rest take the defaults"));
        // Grades already read are kept and only the missing ones are appended; a longer list is
        // left alone.
        FocoEnergiaInfos.resize(kGrades);
    }
    auto padColours = [&](std::vector<Color>& list, const char* name, Color fill) {
        if (list.size() >= kSceneries) return;
        Log::Warning(Str(origin, ": ", name, " has ", list.size(), " of ", kSceneries, " scenery colours; padded"));
        // Repeats the last colour given, so four colours make sceneries 4 and 5 look like scenery
        // 3. The fill colour is used only when the list is empty.
        list.resize(kSceneries, list.empty() ? fill : list.back());
    };
    padColours(FogColor, "FogColor", Color(0.5f, 0.5f, 0.5f, 1));
    padColours(LightColor, "LightColor", Color(1, 1, 1, 1));
    padColours(BackGroudColor, "BackGroudColor", Color(0.2f, 0.3f, 0.4f, 1));
    // BountyLevel takes size() - 1, which would wrap round on an empty list. The level added here
    // has no steps yet, so this must precede the loop below, which gives it one.
    if (BountyModeLevelInfos.empty()) {
        Log::Warning(Str(origin, ": BountyModeLevelInfos is empty; one default level used"));
        BountyModeLevelInfos.emplace_back();
    }
    for (size_t i = 0; i < BountyModeLevelInfos.size(); ++i) {
        auto& level = BountyModeLevelInfos[i];
        if (level.BountyModeInfos.empty()) {
            Log::Warning(Str(origin, ": Bounty level ", i, " has no steps; one default step used"));
            level.BountyModeInfos.emplace_back();
        }
        OrderRange(level.pigCount, origin, "a Bounty level's pigCount");
        // Tested after the ordering, so x is truly the low end. This check and the next only log;
        // the values are kept.
        if (level.pigCount.x < 1)
            Log::Warning(Str(origin, ": Bounty level ", i, " may draw no golden pig; its round is won as its carnival starts"));
        if (level.AllScore <= 0)
            Log::Warning(Str(origin, ": Bounty level ", i, " has a score target of ", level.AllScore, "; its carnival starts at once"));
        for (auto& step : level.BountyModeInfos) OrderRange(step.TargetSpeed, origin, "a Bounty step's TargetSpeed");
    }
    if (MaxTargetbIndex < 1) {
        Log::Warning(Str(origin, ": MaxTargetbIndex ", MaxTargetbIndex, " is below 1; 1 used"));
        MaxTargetbIndex = 1;
    }
    OrderRange(pigCount, origin, "pigCount");
    OrderRange(pigGold, origin, "pigGold");
    OrderRange(pigDie, origin, "pigDie");
    OrderRange(HellModelPigGold, origin, "HellModelPigGold");
    OrderRange(HellModelPigDie, origin, "HellModelPigDie");
}

GameSetting* GameSetting::Instance() {
    if (!gInstance) {
        auto doc = Resources::LoadJson("GameSetting");
        if (!doc) {
            Log::Error("GameSetting: the asset 'GameSetting' is missing or malformed; defaults used");
            // An empty object takes the same path as a real document. The result is stored, so a
            // failed load is not tried again until Unload.
            gInstance = FromJson(json::object(), "GameSetting");
        } else {
            gInstance = FromJson(*doc, "GameSetting");
        }
    }
    return gInstance.get();
}

// Pointers from Instance and references from BountyLevel dangle after this; fetch them again.
void GameSetting::Unload() { gInstance.reset(); }

// The first limit above the distance wins, so the limits must ascend. With the defaults, 0.5 is
// ring 2, and anything from 1.3 outward is ring 4.
int GameSetting::Ring(float distance) const {
    if (distance < One_Ring) return 1;
    if (distance < Two_Ring) return 2;
    if (distance < Three_Ring) return 3;
    return 4;
}

namespace {
using Rings = std::array<int, 4>;
// Picks the row by kind, then the column by ring. Rings outside 1 to 4 are clamped, so 0 reads the
// first entry and 9 the last.
int ByKind(GameSetting::TargetKind kind, int ring, const Rings& target, const Rings& gold, const Rings& boss) {
    const Rings& row = kind == GameSetting::TargetKind::Boss ? boss : kind == GameSetting::TargetKind::GoldTarget ? gold : target;
    return row[static_cast<size_t>(std::clamp(ring, 1, 4) - 1)];
}
}  // namespace

int GameSetting::GoldForRing(TargetKind kind, int ring) const {
    // The rows must stay in the order target, gold, boss. They share one type, so a swap would
    // compile and pay the wrong amounts. With the defaults, a GoldTarget hit in ring 2 gives 7.
    return ByKind(kind, ring, {Target_Gold_One_Ring, Target_Gold_Two_Ring, Target_Gold_Three_Ring, Target_Gold_Four_Ring},
                  {Gold_Gold_One_Ring, Gold_Gold_Two_Ring, Gold_Gold_Three_Ring, Gold_Gold_Four_Ring},
                  {Boss_Gold_One_Ring, Boss_Gold_Two_Ring, Boss_Gold_Three_Ring, Boss_Gold_Four_Ring});
}

int GameSetting::ScoreForRing(TargetKind kind, int ring) const {
    return ByKind(kind, ring,
                  {Target_Score_One_Ring, Target_Score_Two_Ring, Target_Score_Three_Ring, Target_Score_Four_Ring},
                  {Gold_Score_One_Ring, Gold_Score_Two_Ring, Gold_Score_Three_Ring, Gold_Score_Four_Ring},
                  {Boss_Score_One_Ring, Boss_Score_Two_Ring, Boss_Score_Three_Ring, Boss_Score_Four_Ring});
}

// The level must exceed a threshold, not just reach it. With thresholds 0, 0, 50 and 100, level 50
// counts two sceneries and level 51 three, before the MapCount cap. Level 0 counts none.
int GameSetting::UnlockedSceneryCount(int campaignLevel) const {
    const int unlock[] = {Map_0_Unlock, Map_1_Unlock, Map_2_Unlock, Map_3_Unlock};
    int count = 0;
    for (int value : unlock)
        if (campaignLevel > value) ++count;
    return std::min(count, MapCount);
}

const GameSetting::BountyModeLevelInfo& GameSetting::BountyLevel(int wins) const {
    size_t last = BountyModeLevelInfos.size() - 1;
    // Negative wins are raised to 0 before the cast; cast as they are, they would become huge and
    // pick the last level instead of the first. With three levels, 7 wins gives index 2.
    return BountyModeLevelInfos[std::min(static_cast<size_t>(std::max(wins, 0)), last)];
}
